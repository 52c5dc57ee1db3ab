/*
 * Tests adding frame hook modules to a FrameHookList, running them over small pictures and
 * releasing them. Each test adds a module by path plus arguments through Add, and the fixture
 * releases the list afterwards and checks that the working directory is unchanged. ModuleCounter
 * reads counters exported by the test modules from the copy already in memory, so the tests can
 * see how many times Configure and Release ran. Failing additions are checked for their return
 * code, their single logged line and an empty list.
 */
#include "binding/frame_hooks.h"

#include "binding/log_capture.h"
#include "binding/media_libraries.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <vector>

using namespace tarnwick::binding;
using tarnwick::test::ExecutableFolder;
using tarnwick::test::LibraryLogCapture;
namespace fs = std::filesystem;

namespace {

std::string TestHook(const std::string& name) {
    return (ExecutableFolder() / "test_hooks" / (name + ".so")).string();
}

// argv points into the strings of args, which is taken by value so the pointers stay valid through
// the call; the module path comes first and its own arguments follow.
int Add(FrameHookList& list, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return AddFrameHook(list, static_cast<int>(argv.size()), argv.data());
}

int ModuleCounter(const std::string& module, const char* counter) {
    // RTLD_NOLOAD only hands back a module that is already loaded, so reading a counter never
    // loads a fresh copy with its counters at zero; -1 means the module is not loaded or the
    // counter is not exported, and dlclose drops the reference this dlopen took.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return -1;
    auto fn = reinterpret_cast<int (*)()>(dlsym(handle, counter));
    const int value = fn ? fn() : -1;
    dlclose(handle);
    return value;
}

class FrameHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        tarnwick::test::LoadLibrariesOrFail();
        workingDirectory = fs::current_path();
    }
    // Releases whatever each test left in the list, even after a test has already released it,
    // then checks that nothing in the test changed the working directory.
    void TearDown() override {
        ReleaseFrameHooks(list);
        EXPECT_EQ(fs::current_path(), workingDirectory);
    }
    FrameHookList list;
    fs::path workingDirectory;
};

} // namespace

TEST_F(FrameHooksTest, SameModuleLoadsOnceConfiguresPerAdditionAndRunsInListOrder) {
    const std::string stamp = TestHook("stamp_hook");
    const int modulesBefore = LoadedHookModuleCount();
    ASSERT_EQ(Add(list, {stamp, "1"}), 0);
    ASSERT_EQ(Add(list, {stamp, "2"}), 0);
    EXPECT_EQ(LoadedHookModuleCount(), modulesBefore + 1);
    // Configure runs once per addition even though the module was loaded once, so each instance
    // gets its own digit.
    const int configured = ModuleCounter(stamp, "ConfigureCount");
    EXPECT_EQ(configured, 2);

    std::array<uint8_t, 16> pixels{};
    FrameHookPicture picture{{pixels.data()}, {4}};
    RunFrameHooks(list, picture, AV_PIX_FMT_GRAY8, 4, 4, 0);
    EXPECT_EQ(pixels[0], 12); // (0 * 10 + 1) * 10 + 2: first added ran first

    const int releasedBefore = ModuleCounter(stamp, "ReleaseCount");
    ReleaseFrameHooks(list);
    EXPECT_TRUE(list.Empty());
    // Release runs once per added instance, two here for one module; it is counted from the value
    // before because the counters live in the module itself.
    EXPECT_EQ(ModuleCounter(stamp, "ReleaseCount"), releasedBefore + 2);
}

TEST_F(FrameHooksTest, FailuresGiveTheirCodesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        int result;
        std::string message;
    };
    const std::string noConfigure = TestHook("no_configure_hook");
    const std::string failing = TestHook("failing_configure_hook");
    const std::string noProcess = TestHook("no_process_hook");
    const Case cases[] = {
        {{noConfigure, "arg"}, -2, "Failed to find Configure entrypoint in " + noConfigure + "\n"},
        {{failing}, -22, "Failed to Configure " + failing + "\n"},
        {{noProcess}, -2, "Failed to find Process entrypoint in " + noProcess + "\n"},
    };
    for (const auto& c : cases) {
        LibraryLogCapture log;
        EXPECT_EQ(Add(list, c.args), c.result) << c.args[0];
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message});
        // A failed addition leaves nothing in the list and logs exactly one line naming the
        // module.
        EXPECT_TRUE(list.Empty());
    }
    EXPECT_EQ(AddFrameHook(list, 0, nullptr), -2);
}

TEST_F(FrameHooksTest, ModuleThatDoesNotLoadLogsTheSystemText) {
    LibraryLogCapture log;
    EXPECT_EQ(Add(list, {"/nonexistent/module.so"}), -1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("/nonexistent/module.so"), std::string::npos);
}

TEST_F(FrameHooksTest, ModuleWithoutConfigureGivenOnlyItsNameIsAdded) {
    ASSERT_EQ(Add(list, {TestHook("no_configure_hook")}), 0);
    ASSERT_FALSE(list.Empty());
    // Without a Configure entry point, a module given only its path is still added with a null
    // context; the cases above show the same module failing once it is given an argument.
    EXPECT_EQ(list.first->context, nullptr);
}

TEST_F(FrameHooksTest, ShippedBoxModulePaintsItsBox) {
    const std::string box = (ExecutableFolder() / "boxhook.so").string();
    // The arguments after the path place the box: the expected region below, columns 2 to 4 and
    // rows 1 to 2, fits a left of 2, a top of 1, a width of 3 and a height of 2, and ffffff paints
    // luma 235 over a background of 16.
    ASSERT_EQ(Add(list, {box, "2", "1", "3", "2", "ffffff"}), 0);
    // A non-numeric second value is refused, so only the first box runs over the picture.
    EXPECT_EQ(Add(list, {box, "2", "x", "3", "2"}), -22);
    constexpr int w = 8, h = 4;
    // YUV420P keeps chroma at half width and half height, so each chroma plane holds a quarter of
    // the luma bytes and has a stride of w / 2.
    std::vector<uint8_t> y(w * h, 16), u(w * h / 4, 128), v(w * h / 4, 128);
    FrameHookPicture picture{{y.data(), u.data(), v.data()}, {w, w / 2, w / 2}};
    RunFrameHooks(list, picture, AV_PIX_FMT_YUV420P, w, h, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const bool inside = col >= 2 && col < 5 && row >= 1 && row < 3;
            EXPECT_EQ(y[row * w + col], inside ? 235 : 16) << row << "," << col;
        }
}
