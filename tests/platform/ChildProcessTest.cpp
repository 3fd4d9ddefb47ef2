/*
 * Checks platform::StartProcess on Linux. A program started by an idle-priority parent must run at
 * nice 0 with SCHED_OTHER, and failures to start must report their errno. The priority test forks
 * a process that makes itself idle and then starts a shell. The shell writes its priority to a
 * temporary file and renames it, so the report is never read half-written.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/ChildProcess.h"
#include "tests/chores/TempFolder.h"

namespace platform {
namespace {

using torvane::test::ReadFile;
using torvane::test::TempFolder;
using torvane::test::WaitForFile;

// A launcher started at idle priority (by an older helper script, or by the player) must
// still start its game clients at normal priority, or the game stutters.
TEST(StartProcess, AClientOfAnIdleLauncherRunsAtNormalPriority) {
    rlimit niceLimit{};
    getrlimit(RLIMIT_NICE, &niceLimit);
    // Moving nice back from 19 to 0 needs root, or an RLIMIT_NICE of at least 20, since the
    // ceiling is 20 minus the limit.
    if (geteuid() != 0 && niceLimit.rlim_cur < 20)
        GTEST_SKIP() << "raising a priority back needs CAP_SYS_NICE or RLIMIT_NICE";
    TempFolder folder;
    const std::string report = (folder / "priority").string();
    // The expected report is the nice value, then the policy name taken from chrt's output.
    const std::string client = "{ nice; chrt -p $$ | sed -n 's/.*policy: *//p'; } > '" + report +
                               ".tmp' && mv '" + report + ".tmp' '" + report + "'";

    const pid_t idleLauncher = fork();
    if (idleLauncher == 0) {
        sched_param none{};
        sched_setscheduler(0, SCHED_IDLE, &none);
        setpriority(PRIO_PROCESS, 0, 19);
        const ProcessStart started = StartProcess({"/bin/sh", "-c", client}, folder.path());
        if (started.pid > 0) waitpid(started.pid, nullptr, 0);
        // _exit leaves the forked copy without running the test framework's exit handlers. The
        // status shows whether the start succeeded.
        _exit(started.pid > 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(idleLauncher, &status, 0), idleLauncher);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(WaitForFile(report));
    EXPECT_EQ(ReadFile(report), "0\nSCHED_OTHER\n");
}

TEST(StartProcess, ReportsAProgramThatCannotStartAndAWorkingFolderThatIsMissing) {
    TempFolder folder;
    // Both a missing program and a missing working folder report ENOENT.
    EXPECT_EQ(StartProcess({(folder / "no such program").string()}, folder.path()).error, ENOENT);
    EXPECT_EQ(StartProcess({"/bin/true"}, folder / "missing").error, ENOENT);
    const ProcessStart started = StartProcess({"/bin/true"}, folder.path());
    // The test waits for the started program to end, so no child is left running.
    ASSERT_GT(started.pid, 0);
    while (!ProcessHasEnded(started.pid)) usleep(1000);
}

}  // namespace
}  // namespace platform
