/*
 * Checks the POSIX rules of platform::UserTempDir and platform::UserSettingsDir. With no TMPDIR,
 * the temporary folder is a per-user folder under /tmp with mode 0700. The settings folder comes
 * from XDG_CONFIG_HOME when that holds an absolute folder, otherwise from HOME, and is created
 * with mode 0700. With neither variable set, UserSettingsDir throws. Both fixtures save the
 * environment variables they change and put them back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "tests/platform/TempDirEnvironment.h"

namespace {

namespace fs = std::filesystem;
using torvane::test::TempDirEnvironment;

TEST_F(TempDirEnvironment, WithoutTmpdirTheTempDirIsPrivate) {
    // Removes TMPDIR, TMP and TEMP for this test only; the fixture restores them when it ends.
    PointAt(std::nullopt);
    const fs::path temp = platform::UserTempDir();
    EXPECT_EQ(temp, "/tmp/torvane-" + std::to_string(getuid()));
    struct stat info {};
    // lstat, not stat, so a symbolic link at the expected place fails the S_ISDIR check instead of
    // being followed.
    ASSERT_EQ(lstat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the permission bits are compared; 0700 shuts out group and others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Points XDG_CONFIG_HOME and HOME at a fresh folder's parts for one test, restoring both.
class SettingsDirEnvironment : public ::testing::Test {
protected:
    // Only variables that were set get saved, so TearDown can unset XDG_CONFIG_HOME first and then
    // set back exactly those that existed.
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* old = std::getenv(name)) saved_.emplace_back(name, old);
        // The process id keeps parallel test processes out of each other's folder, and remove_all
        // clears anything left from an earlier run.
        dir_ = fs::temp_directory_path() / ("settings_dir_test_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        setenv("HOME", (dir_ / "home").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(SettingsDirEnvironment, SettingsDirFollowsXdgConfigHomeElseHome) {
    // Unset, relative and empty XDG_CONFIG_HOME all fall back to HOME/.config. The marker "XDG"
    // stands for an absolute folder inside dir_, which must then be used.
    const std::pair<const char*, fs::path> cases[] = {
        {nullptr, dir_ / "home/.config/torvane"},
        {"relative/config", dir_ / "home/.config/torvane"},
        {"", dir_ / "home/.config/torvane"},
        {"XDG", dir_ / "xdg/torvane"}};
    for (const auto& [xdg, expected] : cases) {
        SCOPED_TRACE(xdg ? xdg : "(unset)");
        if (xdg == nullptr) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            const std::string value = std::string(xdg) == "XDG" ? (dir_ / "xdg").string() : xdg;
            setenv("XDG_CONFIG_HOME", value.c_str(), 1);
        }
        // UserSettingsDir must also create the folder, because lstat on the expected path has to
        // succeed right after.
        EXPECT_EQ(platform::UserSettingsDir(), expected);
        struct stat info {};
        ASSERT_EQ(lstat(expected.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(SettingsDirEnvironment, NoHomeAndNoXdgIsAnError) {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_THROW(platform::UserSettingsDir(), std::runtime_error);
}

}  // namespace
