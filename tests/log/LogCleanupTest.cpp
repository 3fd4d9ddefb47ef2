/*
 * Checks DeleteOldLogFiles against a table of file names and current times, then checks how it
 * treats folders, a missing folder and its run when a TLoggerThread is built. By the table, a file
 * is deleted only when it is a regular file named with a real date in YYYY-MM-DD form, optionally
 * followed by a number in parentheses, with a .log extension in any case. Even then it goes only
 * when that date lies far enough before or after now.
 */
#include <fstream>

#include "LogTestSupport.h"
#include "launcher/log/LogCleanup.h"
#include "launcher/log/LoggerThread.h"

namespace {

namespace fs = std::filesystem;
using namespace logtest;
using torvane::TLocalTime;

struct CleanupCase {
    const char* name;
    TLocalTime now;
    bool deleted;
};

// Worked bounds: 2024-04-20 is deleted at 04-28 00:00, eight whole days later, but kept one second
// earlier; against 04-28 12:00, 05-07 (8.5 days ahead) goes and 05-06 (7.5 days ahead) stays.
const CleanupCase kCases[] = {
    {"2024-04-20(5).log", {2024, 4, 28, 0, 0, 0}, true},      // 8 whole days
    {"2024-04-20(5).log", {2024, 4, 27, 23, 59, 59}, false},  // 7 days and a bit
    {"2024-04-20(5).log", {2024, 4, 20, 9, 0, 0}, false},
    {"2023-12-31(77).LOG", {2024, 1, 9, 0, 0, 0}, true},
    {"2024-04-20.log", {2024, 5, 28, 0, 0, 0}, true},
    {"2024-05-07(1).log", {2024, 4, 28, 12, 0, 0}, true},  // 8.5 days ahead
    {"2024-05-06(1).log", {2024, 4, 28, 12, 0, 0}, false},
    {"2024-04-20(5).txt", {2024, 5, 28, 0, 0, 0}, false},
    {"notes.log", {2024, 5, 28, 0, 0, 0}, false},
    {"x.log", {2024, 5, 28, 0, 0, 0}, false},
    {"2024-02-30(1).log", {2024, 5, 28, 0, 0, 0}, false},
    {"2024-4-20(1).log", {2024, 5, 28, 0, 0, 0}, false},
    {"1899-12-30(1).log", {2024, 5, 28, 0, 0, 0}, false},
    {"1899-12-31(1).log", {2024, 5, 28, 0, 0, 0}, true},
};

using LogCleanup = LogFolder;

TEST_F(LogCleanup, DeletesFilesDatedMoreThanSevenDaysAway) {
    for (const CleanupCase& cleanupCase : kCases) {
        SCOPED_TRACE(cleanupCase.name);
        const fs::path file = dir_ / cleanupCase.name;
        std::ofstream(file) << "x";
        torvane::DeleteOldLogFiles(dir_, cleanupCase.now);
        EXPECT_EQ(fs::exists(file), !cleanupCase.deleted);
        // Each file is removed after its case, so no case sees another case's file.
        fs::remove(file);
    }
}

TEST_F(LogCleanup, LeavesFoldersAlone) {
    fs::create_directory(dir_ / "2020-01-01(1).log");
    torvane::DeleteOldLogFiles(dir_, {2024, 5, 28});
    EXPECT_TRUE(fs::is_directory(dir_ / "2020-01-01(1).log"));
}

TEST_F(LogCleanup, MissingFolderIsNoError) {
    torvane::DeleteOldLogFiles(dir_ / "missing", {2024, 5, 28});
}

// At 04-28 14:03:09 the 04-20 file is more than eight days old and goes, while the 04-21 file,
// seven days and fourteen hours old, stays; both are checked as soon as the constructor returns.
TEST_F(LogCleanup, RunsWhenTheWriterThreadStarts) {
    std::ofstream(dir_ / "2024-04-20(5).log") << "x";
    std::ofstream(dir_ / "2024-04-21(5).log") << "x";
    gNow = {2024, 4, 28, 14, 3, 9};
    torvane::TLoggerThread writer(dir_, FixedNow);
    EXPECT_FALSE(fs::exists(dir_ / "2024-04-20(5).log"));
    EXPECT_TRUE(fs::exists(dir_ / "2024-04-21(5).log"));
}

}  // namespace
