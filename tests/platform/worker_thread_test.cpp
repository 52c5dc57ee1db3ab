/*
 * Checks WorkerThread: a thread is created suspended, runs its body only after Start, and WaitFor
 * waits for it to end. Suspend holds the body only when it reaches PassGate, its cooperative
 * stopping point. Priorities are applied to the worker's own thread.
 */
#include "platform/worker_thread.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tarnwick::platform;
using tarnwick::test::WaitFor;

TEST(WorkerThreadTest, CreatedSuspendedRunsOnlyAfterStart) {
    std::atomic<bool> ran{false};
    WorkerThread thread([&](WorkerThread&) { ran = true; });
    EXPECT_FALSE(thread.Started());
    EXPECT_FALSE(ran.load());
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(ran.load());
}

TEST(WorkerThreadTest, PauseHoldsTheBodyAtItsGateUntilResumed) {
    std::atomic<int> iterations{0};
    std::atomic<bool> quit{false};
    // PassGate in each round of the loop is the only place Suspend can hold the body.
    WorkerThread thread([&](WorkerThread& self) {
        while (!quit) {
            self.PassGate();
            ++iterations;
        }
    });
    thread.Start();
    ASSERT_TRUE(WaitFor([&] { return iterations.load() > 10; }));
    thread.Suspend();
    EXPECT_TRUE(thread.Suspended());
    // Suspended is true at once, but the body stops only at its gate. Sampling iterations before
    // that would catch the round still under way.
    ASSERT_TRUE(WaitFor([&] { return thread.WaitingAtGate(); }));
    const int held = iterations.load();
    // Nothing moves while it is held: watch a bounded window for any change.
    EXPECT_FALSE(
        WaitFor([&] { return iterations.load() != held; }, std::chrono::milliseconds(200)));
    EXPECT_TRUE(thread.WaitingAtGate());
    thread.Resume();
    ASSERT_TRUE(WaitFor([&] { return iterations.load() > held + 10; }));
    // quit is set only after Resume. A body held at its gate would never see it, and WaitFor would
    // not return.
    quit = true;
    thread.WaitFor();
}

TEST(WorkerThreadTest, PrioritiesApplyToTheWorkerAlone) {
    for (auto priority : {tpLower, tpLowest, tpIdle}) {
        std::atomic<bool> applied{false};
        WorkerThread thread(
            [&](WorkerThread&) { applied = ApplyPriorityToCurrentThread(priority); }, tpNormal);
        thread.Start();
        thread.WaitFor();
        EXPECT_TRUE(applied.load()) << priority;
    }
}
