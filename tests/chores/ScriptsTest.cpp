#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/chores/Scripts.h"
#include "tests/chores/TempFolder.h"

namespace platform {
namespace {

using torvane::test::ReadFile;
using torvane::test::TempFolder;
using torvane::test::WaitForFile;
using torvane::test::WriteFile;

int RunScript(const std::filesystem::path& script) {
    return std::system(("/bin/sh " + ShellQuote(script.string())).c_str());
}

pid_t StartSleeper(const std::filesystem::path& program) {
    pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

struct QuoteCase {
    const char* text;
    const char* quoted;
};

TEST(ShellQuote, KeepsAnyTextOneWord) {
    for (const QuoteCase& c :
         {QuoteCase{"plain", "'plain'"}, QuoteCase{"a b", "'a b'"}, QuoteCase{"it's", "'it'\\''s'"},
          QuoteCase{"$(x)`y`", "'$(x)`y`'"}, QuoteCase{"", "''"}}) {
        EXPECT_EQ(ShellQuote(c.text), c.quoted);
        std::string echoed;
        FILE* pipe = popen(("printf %s " + ShellQuote(c.text)).c_str(), "r");
        for (int ch; (ch = fgetc(pipe)) != EOF;) echoed += static_cast<char>(ch);
        pclose(pipe);
        EXPECT_EQ(echoed, c.text);
    }
}

TEST(KillScript, KillsProcessesOfThatFileNameOnly) {
    TempFolder folder;
    std::string name = "victim " + std::to_string(getpid());
    std::filesystem::copy_file("/bin/sleep", folder / name);
    std::filesystem::copy_file("/bin/sleep", folder / ("bystander" + std::to_string(getpid())));
    pid_t victim = StartSleeper(folder / name);
    pid_t bystander = StartSleeper(folder / ("bystander" + std::to_string(getpid())));

    EXPECT_EQ(RunScript(WriteScript(KillByNameLines(name), folder.path())), 0);

    int status = 0;
    ASSERT_EQ(waitpid(victim, &status, 0), victim);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(waitpid(bystander, &status, WNOHANG), 0) << "the other name was hit";
    kill(bystander, SIGKILL);
    waitpid(bystander, &status, 0);
}

TEST(RestartScript, StartsTheCopyInItsFolderAndRemovesOldFileAndItself) {
    TempFolder folder;
    std::filesystem::path oldExe = folder / "old place/登录器 it's.bin";
    std::filesystem::path newExe = folder / "game $HOME/登录器 it's.bin";
    std::filesystem::path marker = folder / "started";
    WriteFile(oldExe, "old");
    WriteFile(newExe, "#!/bin/sh\npwd > " + ShellQuote(marker.string() + ".tmp") + " && mv " +
                          ShellQuote(marker.string() + ".tmp") + " " + ShellQuote(marker.string()) +
                          "\n");
    std::filesystem::permissions(newExe, std::filesystem::perms::owner_all);
    std::filesystem::path script = WriteScript(RestartLines(oldExe, newExe), folder.path());

    EXPECT_EQ(RunScript(script), 0);

    ASSERT_TRUE(WaitForFile(marker));
    EXPECT_EQ(ReadFile(marker), newExe.parent_path().string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(oldExe));
    EXPECT_FALSE(std::filesystem::exists(script));
    EXPECT_TRUE(std::filesystem::exists(newExe));
}

TEST(StartScriptDetached, RunsTheScriptAtIdlePriorityWithoutWaiting) {
    TempFolder folder;
    std::filesystem::path marker = folder / "niceness";
    std::filesystem::path script = WriteScript(
        {"nice > " + ShellQuote(marker.string() + ".tmp"),
         "mv " + ShellQuote(marker.string() + ".tmp") + " " + ShellQuote(marker.string())},
        folder.path());
    EXPECT_EQ(script.parent_path(), folder.path());
    EXPECT_EQ(script.filename().string().rfind("tmp", 0), 0u);
    EXPECT_EQ(script.extension(), ".sh");

    EXPECT_TRUE(StartScriptDetached(script));

    ASSERT_TRUE(WaitForFile(marker));
    EXPECT_EQ(ReadFile(marker), "19\n");
}

TEST(WriteScript, ReportsAFolderThatCannotTakeIt) {
    EXPECT_THROW(WriteScript({"true"}, "/nonexistent folder"), std::system_error);
}

}  // namespace
}  // namespace platform
