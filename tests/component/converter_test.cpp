/*
 * Checks the converter without converting anything: its property defaults and how the progress
 * interval is stored, the loader's error text when no libraries are found, how each log level maps
 * onto the libraries' level, and that run commands on an empty list raise no event. The loaded
 * libraries and their log level belong to the whole process, which is why two of the tests watch
 * what other tests did.
 */
#include "component/av_converter.h"
#include "component/event_recorder.h"

#include "binding/log_levels.h"
#include "binding/media_libraries.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace tarnwick::component;
using tarnwick::binding::AV;
using tarnwick::test::EventRecorder;

namespace {

std::string LibAVFolder() { return (tarnwick::test::ExecutableFolder() / "LibAV").string(); }

TEST(ConverterTest, PropertiesAndTheirDefaults) {
    TKivAVConverter component;
    EXPECT_EQ(component.GetVersion(), "2.2a");
    EXPECT_EQ(component.LogLevel(), llInfo);
    EXPECT_EQ(component.ProgressInterval(), 500);
    EXPECT_EQ(component.ThreadPriority(), tarnwick::platform::tpNormal);
    EXPECT_EQ(component.JobCount(), 0);
    // Values under 100 are stored as 100, so 50 and -5 both read back 100, while 101 and 150 stay
    // as given.
    for (auto [given, stored] :
         {std::pair{50, 100}, {100, 100}, {101, 101}, {150, 150}, {-5, 100}}) {
        component.SetProgressInterval(given);
        EXPECT_EQ(component.ProgressInterval(), stored) << given;
    }
}

TEST(ConverterTest, LoadFailureLeavesTheLoaderText) {
    // Once any test in the process has loaded the libraries, a failing load can no longer be seen,
    // so the test is skipped.
    if (tarnwick::binding::MediaLibrariesLoaded()) GTEST_SKIP() << "loaded by an earlier test";
    tarnwick::test::TempFolder empty;
    TKivAVConverter component;
    EXPECT_FALSE(component.LoadLibraries(empty.Path().string(), true));
    EXPECT_FALSE(component.LastError.empty());
    EXPECT_EQ(component.LastError, tarnwick::binding::LastLoadError());
}

TEST(ConverterTest, LogLevelSetsTheLibrariesLevel) {
    TKivAVConverter component;
    component.SetLogLevel(llDebug);
    ASSERT_TRUE(component.LoadLibraries(LibAVFolder(), true)) << component.LastError;
    // The level was set before LoadLibraries, so the load itself must apply it.
    EXPECT_EQ(AV.av_log_get_level(), AV_LOG_DEBUG) << "the level chosen before loading applies";
    struct Case {
        TLogLevel level;
        int library;
    };
    for (const Case& c : {Case{llQuiet, AV_LOG_QUIET}, Case{llError, AV_LOG_ERROR},
                          Case{llInfo, AV_LOG_INFO}, Case{llAll, AV_LOG_TRACE}}) {
        component.SetLogLevel(c.level);
        EXPECT_EQ(AV.av_log_get_level(), c.library);
        EXPECT_EQ(tarnwick::binding::DefaultLogLevel(), c.library);
    }
    // Puts the level back so later tests in the same process start from llInfo.
    component.SetLogLevel(llInfo);
}

TEST(ConverterTest, EmptyListRaisesNoEvent) {
    tarnwick::platform::RunLoopScheduler mainThread;
    EventRecorder recorder;
    TKivAVConverter component(&mainThread);
    recorder.Attach(component);
    component.StartJobs(0);
    component.StartJobs(2);
    component.StopJobs();
    component.PauseJobs();
    component.ResumeJobs();
    // Nothing may arrive within a generous window.
    mainThread.RunUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_TRUE(recorder.Terminates().empty());
    EXPECT_TRUE(recorder.Logs().empty());
}

} // namespace
