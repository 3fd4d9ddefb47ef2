// The packed torvane.exe as a player starts it, under Windows or Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Environment.h"
#include "platform/process/ChildProcess.h"
#include "tests/chores/TempFolder.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using torvane::test::ReadFile;
using torvane::test::TempFolder;
using torvane::test::WaitForFile;

// A game folder (data and Map) holding a packed launcher under a Chinese name. Each case has
// a launcher packed with a title of its own, so cases may run side by side.
class PackedLauncherTest : public ::testing::Test {
protected:
    void UseLauncher(const std::string& packedCase) {
        fs::create_directories(game_ / "data");
        fs::create_directories(game_ / "Map");
        fs::copy_file(fs::path(TORVANE_PACKED_FOLDER) / packedCase / "torvane.exe", launcher_);
    }
    void SetUp() override { platform::SetEnvironment("QT_QPA_PLATFORM", "offscreen"); }
    void TearDown() override {
        platform::SetEnvironment("QT_QPA_PLATFORM", std::nullopt);
        platform::SetEnvironment("TORVANE_SCREENSHOT", std::nullopt);
    }

    pid_t Start() {
        const platform::ProcessStart started = platform::StartProcess({launcher_.string()}, game_);
        EXPECT_EQ(started.error, 0);
        return started.pid;
    }

    TempFolder folder_;
    fs::path game_ = folder_ / "游戏";
    fs::path launcher_ = game_ / "登录器.exe";
};

// In picture mode the launcher shows its window, saves it once the start-up check has ended and
// closes: the program starts, reaches its message loop and ends in order.
TEST_F(PackedLauncherTest, ShowsItsWindowAndEndsInOrder) {
    UseLauncher("window");
    const fs::path picture = folder_ / "window.png";
    platform::SetEnvironment("TORVANE_SCREENSHOT", picture.string());
    const pid_t launcher = Start();
    ASSERT_GT(launcher, 0);
    EXPECT_EQ(platform::WaitForProcess(launcher), 0);
    ASSERT_TRUE(WaitForFile(picture));
    EXPECT_EQ(ReadFile(picture).substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_TRUE(fs::exists(game_ / "Config.dll")) << "the image key library is released";
}

// The second start with the same title finds the instance mutex, asks the running launcher to
// come forward and ends; the first runs on.
TEST_F(PackedLauncherTest, ASecondStartEndsAndLeavesTheFirstRunning) {
    UseLauncher("second");
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    // The key library is released after the mutex is taken and the window is up.
    ASSERT_TRUE(WaitForFile(game_ / "Config.dll"));

    const pid_t second = Start();
    ASSERT_GT(second, 0);
    EXPECT_EQ(platform::WaitForProcess(second), 0);
    EXPECT_FALSE(platform::PollProcessExit(first).has_value()) << "the first launcher ended";
    platform::KillProcess(first);
    platform::WaitForProcess(first);
}

}  // namespace
}  // namespace torvane
