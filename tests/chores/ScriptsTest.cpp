/*
 * Runs the Unix helper scripts for real. Lines from KillByNameLines and RestartLines are written
 * by WriteScript and run with /bin/sh, either waited for through std::system or detached through
 * StartScriptDetached. Results come back through files that the started programs write under a
 * .tmp name and then move into place, so a file seen by WaitForFile is complete. The programs used
 * are copies of /bin/sleep or small shell scripts made executable for the owner.
 */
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

// std::system returns the raw wait status, so 0 means the shell ended normally with exit status 0.
int RunScript(const std::filesystem::path& script) {
    return std::system(("/bin/sh " + ShellQuote(script.string())).c_str());
}

// The copy is started under its own path with argument 600, so it stays alive long enough to be
// found by name. If exec fails, the child ends with status 127.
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

// Each text must match its expected quoted form and also come back unchanged from a real shell's
// printf. A single quote becomes '\'' : the quote is closed, an escaped quote is added, and the
// quote is opened again.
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
    // Both names carry this process number, so parallel runs cannot hit each other's sleepers; the
    // victim's name also holds a blank.
    std::string name = "victim " + std::to_string(getpid());
    std::filesystem::copy_file("/bin/sleep", folder / name);
    std::filesystem::copy_file("/bin/sleep", folder / ("bystander" + std::to_string(getpid())));
    pid_t victim = StartSleeper(folder / name);
    pid_t bystander = StartSleeper(folder / ("bystander" + std::to_string(getpid())));

    EXPECT_EQ(RunScript(WriteScript(KillByNameLines(name), folder.path())), 0);

    int status = 0;
    ASSERT_EQ(waitpid(victim, &status, 0), victim);
    // Only the victim must die, and by SIGKILL. waitpid with WNOHANG returning 0 shows the
    // bystander still runs.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(waitpid(bystander, &status, WNOHANG), 0) << "the other name was hit";
    kill(bystander, SIGKILL);
    waitpid(bystander, &status, 0);
}

TEST(RestartScript, StartsTheCopyInItsFolderAndRemovesOldFileAndItself) {
    TempFolder folder;
    std::filesystem::path oldExe = folder / "old place/登录器 it's.bin";
    // Folders and names hold blanks, a single quote, Chinese and $HOME, so every path the script
    // uses must survive shell quoting.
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
    // The new program records its working folder, which must be its own folder. The old file and
    // the script itself must be gone by the time the shell returns.
    EXPECT_EQ(ReadFile(marker), newExe.parent_path().string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(oldExe));
    EXPECT_FALSE(std::filesystem::exists(script));
    EXPECT_TRUE(std::filesystem::exists(newExe));
}

// The line a script or program writes about its own scheduling: nice value and policy.
std::string PriorityReportLine(const std::filesystem::path& file) {
    // nice prints the current nice value and chrt -p prints the policy of the shell's own process.
    // The sed keeps only the text after "policy:".
    const std::string tmp = ShellQuote(file.string() + ".tmp");
    return "{ nice; chrt -p $$ | sed -n 's/.*policy: *//p'; } > " + tmp + " && mv " + tmp + " " +
           ShellQuote(file.string());
}

// The helper may idle while it waits; the launcher it restarts must not inherit that, or
// every game client the launcher starts would idle too.
TEST(StartScriptDetached, TheRestartedProgramRunsAtNormalPriorityWhileTheScriptIdles) {
    TempFolder folder;
    const std::filesystem::path oldExe = folder / "old/launcher";
    const std::filesystem::path newExe = folder / "game/launcher";
    WriteFile(oldExe, "old");
    WriteFile(newExe, "#!/bin/sh\n" + PriorityReportLine(folder / "program") + "\n");
    std::filesystem::permissions(newExe, std::filesystem::perms::owner_all);
    std::vector<std::string> lines = RestartLines(oldExe, newExe);
    // end() - 1 places the report before the final restart line, so the script reports its own
    // scheduling before that line runs.
    lines.insert(lines.end() - 1, PriorityReportLine(folder / "script"));
    const std::filesystem::path script = WriteScript(lines, folder.path());
    EXPECT_EQ(script.parent_path(), folder.path());
    EXPECT_EQ(script.filename().string().rfind("tmp", 0), 0u);
    EXPECT_EQ(script.extension(), ".sh");

    EXPECT_TRUE(StartScriptDetached(script));

    ASSERT_TRUE(WaitForFile(folder / "program"));
    // The started program must report nice 0 and SCHED_OTHER, while the script reports 19 and
    // SCHED_IDLE, so the script's idle setting is not passed on.
    EXPECT_EQ(ReadFile(folder / "program"), "0\nSCHED_OTHER\n");
    ASSERT_TRUE(WaitForFile(folder / "script"));
    EXPECT_EQ(ReadFile(folder / "script"), "19\nSCHED_IDLE\n");
}

// A stand-in for the system's `logger`, found first on PATH, that keeps what it is given.
class RecordingSystemLog {
public:
    // PATH is saved and this folder's bin put in front of it, so a script calling logger finds the
    // recording one. The destructor restores the saved PATH.
    explicit RecordingSystemLog(const TempFolder& folder)
        : bin_(folder / "bin"), record_(folder / "system log"), path_(getenv("PATH")) {
        WriteFile(bin_ / "logger",
                  "#!/bin/sh\necho \"$*\" >> " + ShellQuote(record_.string()) + "\n");
        std::filesystem::permissions(bin_ / "logger", std::filesystem::perms::owner_all);
        setenv("PATH", (bin_.string() + ":" + path_).c_str(), 1);
    }
    ~RecordingSystemLog() { setenv("PATH", path_.c_str(), 1); }
    std::string Text() const { return ReadFile(record_); }

private:
    std::filesystem::path bin_, record_;
    std::string path_;
};

TEST(RestartScript, GivesUpOnAnOldFileThatCannotBeRemovedAndSaysSo) {
    TempFolder folder;
    const std::filesystem::path oldExe = folder / "old launcher";
    std::filesystem::create_directories(oldExe / "in the way");  // rm -f cannot remove it
    const std::filesystem::path newExe = folder / "new launcher";
    WriteFile(newExe, "#!/bin/sh\n");
    std::filesystem::permissions(newExe, std::filesystem::perms::owner_all);
    RecordingSystemLog systemLog(folder);
    // The last argument, 2, bounds how often the script tries to remove the old file. Here it can
    // never succeed, so the script must give up, log the failure and still delete itself.
    const std::filesystem::path script =
        WriteScript(RestartLines(oldExe, newExe, 2), folder.path());

    // The bound only keeps a script that loops for ever from holding the test.
    const int status = std::system(("timeout 60 /bin/sh " + ShellQuote(script.string())).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // timeout exits with 124 only when it had to stop the script, so any other status shows the
    // loop ended by itself.
    EXPECT_NE(WEXITSTATUS(status), 124) << "the delete loop did not end";
    EXPECT_FALSE(std::filesystem::exists(script));
    EXPECT_NE(systemLog.Text().find("cannot remove the old launcher " + oldExe.string()),
              std::string::npos)
        << systemLog.Text();
}

TEST(WriteScript, ReportsAFolderThatCannotTakeIt) {
    // A folder that does not exist makes WriteScript throw std::system_error instead of returning
    // a path.
    EXPECT_THROW(WriteScript({"true"}, "/nonexistent folder"), std::system_error);
}

}  // namespace
}  // namespace platform
