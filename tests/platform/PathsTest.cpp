/*
 * Checks the platform path helpers on every system: the program's own path, the temporary folder
 * following the variables that TempDirEnvironment points at dir_, and UniqueTempFileName creating
 * distinct empty files while refusing a bad prefix or a missing folder.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Paths.h"
#include "tests/platform/TempDirEnvironment.h"

namespace {

namespace fs = std::filesystem;
using torvane::test::TempDirEnvironment;

TEST(Paths, ExecutableIsThisTestProgram) {
    // stem drops any extension such as ".exe", so the same check holds on Windows and Linux.
    EXPECT_EQ(platform::ExecutablePath().stem(), "platform_tests");
    EXPECT_TRUE(fs::is_regular_file(platform::ExecutablePath()));
    EXPECT_EQ(platform::ExecutableDir(), platform::ExecutablePath().parent_path());
}

TEST_F(TempDirEnvironment, TempDirFollowsTmpdir) {
    EXPECT_EQ(platform::UserTempDir(), dir_);
}

TEST_F(TempDirEnvironment, UniqueNamesAreNewEmptyFiles) {
    std::set<fs::path> names;
    // Each of 200 calls must give a new, empty regular file in dir_. The final set size of 200
    // proves that no name repeated.
    for (int i = 0; i < 200; ++i) {
        const fs::path name = platform::UniqueTempFileName("tmp");
        EXPECT_EQ(name.parent_path(), dir_);
        EXPECT_EQ(name.filename().string().substr(0, 3), "tmp");
        EXPECT_EQ(name.extension(), ".tmp");
        EXPECT_TRUE(fs::is_regular_file(name));
        EXPECT_EQ(fs::file_size(name), 0u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 200u);
}

TEST_F(TempDirEnvironment, PrefixWithSlashIsRefused) {
    // A prefix holding a path separator must raise std::invalid_argument, not a run-time error.
    EXPECT_THROW(platform::UniqueTempFileName("../x"), std::invalid_argument);
}

TEST_F(TempDirEnvironment, MissingTempDirIsReported) {
    // Points the variables at a folder that does not exist, so creating the file fails and must
    // surface as a runtime_error naming the cause.
    PointAt(dir_ / "missing");
    try {
        platform::UniqueTempFileName("tmp");
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot create temporary file"),
                  std::string::npos);
    }
}

}  // namespace
