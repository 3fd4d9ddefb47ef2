#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "tests/platform/TempDirEnvironment.h"

namespace {

namespace fs = std::filesystem;
using torvane::test::TempDirEnvironment;

TEST_F(TempDirEnvironment, WithoutTmpdirTheTempDirIsPrivate) {
    PointAt(std::nullopt);
    const fs::path temp = platform::UserTempDir();
    EXPECT_EQ(temp, "/tmp/torvane-" + std::to_string(getuid()));
    struct stat info {};
    ASSERT_EQ(lstat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
