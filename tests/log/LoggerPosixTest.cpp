/*
 * Forks a child that logs through its own TLogger and leaves with _exit, then logs in the parent.
 * Each process writes its own day file, named with its own process id.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "LogTestSupport.h"
#include "launcher/log/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace logtest;
using torvane::TLogger;

using LoggerFile = LogFolder;

TEST_F(LoggerFile, AnotherRunningInstanceWritesItsOwnFile) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TLogger logger(dir_, "", FixedNow);
        logger.Log("child");
        logger.Flush();
        _exit(0);
    }
    int status = 0;
    // Waiting for the child makes sure its file is complete before the parent compares it.
    waitpid(child, &status, 0);
    TLogger logger(dir_, "", FixedNow);
    logger.Log("parent");
    logger.Flush();
    const fs::path childFile = dir_ / ("2024-05-01(" + std::to_string(child) + ").log");
    EXPECT_EQ(ReadBytes(childFile), kBom + Utf16Le(u"[14:03:09] child\r\n"));
    EXPECT_EQ(ReadBytes(DiaryFile(dir_, "2024-05-01")), kBom + Utf16Le(u"[14:03:09] parent\r\n"));
}

}  // namespace
