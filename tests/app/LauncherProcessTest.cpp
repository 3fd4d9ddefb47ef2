// Runs the real launcher program, packed with the default skin, in a game folder whose path
// holds spaces and Chinese characters.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "launcher/app/SingleInstance.h"
#include "platform/CodePage.h"
#include "tests/app/PackedLauncher.h"
#include "tests/chores/TempFolder.h"

namespace torvane {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WaitForFile;
namespace fs = std::filesystem;

// Holds a space and Chinese characters. It is packed into the launcher and also decides the
// single-instance socket path.
constexpr char kTitle[] = "龙城传奇 测试";

class LauncherProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        launcher_ = test::PackLauncher(game_, kTitle);
        std::filesystem::create_directories(runtime_);
        // Owner-only access, the permissions expected of an XDG_RUNTIME_DIR.
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    }

    pid_t Start(const fs::path& program) {
        pid_t child = fork();
        if (child == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            // Starting from the root folder rather than the game folder makes the launcher find
            // its folder without relying on the working directory. 126 and 127 tell a failed chdir
            // and a failed exec apart.
            if (chdir(root_.path().c_str()) != 0) _exit(126);  // started from another folder
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    static int ExitCode(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        // -1 when the child did not exit normally, for example when killed by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempFolder root_;
    fs::path game_ = root_ / "游戏 目录";
    fs::path launcher_;
    fs::path runtime_ = root_ / "runtime";
};

TEST_F(LauncherProcessTest, SecondStartRaisesTheFirstAndExits) {
    pid_t first = Start(launcher_);
    // Derives the socket path from the same title and runtime folder. Its appearance shows the
    // first launcher is listening.
    const fs::path socket = TSingleInstance(kTitle, runtime_).SocketPath();
    ASSERT_TRUE(WaitForFile(socket)) << "the first launcher did not come up";

    EXPECT_EQ(ExitCode(Start(launcher_)), 0);

    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first launcher has gone";
    fs::path logFolder = game_ / "Log";
    bool raised = false;
    // Polls up to 500 times with 20 ms pauses, about 10 s. A missing log folder sets the error and
    // skips the inner loop.
    for (int i = 0; i < 500 && !raised; ++i) {  // the log is written every few seconds
        std::error_code error;
        for (fs::directory_iterator it(logFolder, error), end; !error && it != end;
             it.increment(error)) {
            std::string bytes = ReadFile(it->path());
            // Log files are read as UTF-16 bytes and converted to UTF-8 before the search. An odd
            // trailing byte is dropped.
            std::u16string text(bytes.size() / 2, u'\0');
            std::memcpy(text.data(), bytes.data(), text.size() * 2);
            raised = raised ||
                     platform::Utf16ToUtf8(text).find("brought to the front") != std::string::npos;
        }
        if (!raised) usleep(20000);
    }
    EXPECT_TRUE(raised);
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
}

TEST_F(LauncherProcessTest, AnUnpackedLauncherEndsWithAnError) {
    fs::copy_file(TORVANE_LAUNCHER, game_ / "unpacked");
    // A plain copy of the launcher without packed data must end with a nonzero exit code.
    EXPECT_NE(ExitCode(Start(game_ / "unpacked")), 0);
}

}  // namespace
}  // namespace torvane
