/*
 * Covers the client settings the launcher keeps in an INI file with Chinese section and key names.
 * It tests saving and loading the five keys, keeping other entries, falling back when a resolution
 * is not among the offered display modes, and refusing oversized files. Further tests place the
 * player's settings file in the settings folder and move an earlier copy from the temporary folder
 * once. The rest cover choosing the client runner, the skin handlers, the display mode list and
 * resolution parsing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/launch/DisplayModeList.h"
#include "launcher/core/launch/IniFile.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "tests/chores/TempFolder.h"

namespace torvane {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The display modes offered to LoadClientSettings; a saved resolution outside this list is not
// taken.
const std::vector<std::string> kModes = {"800x600", "1024x768", "1280x720"};

// The file name holds non-ASCII characters and a space. The saved text holds exactly one section
// with the five keys in a fixed order, booleans as 1 or 0 and the resolution as WIDTHxHEIGHT.
TEST(LaunchSettingsFileTest, SavedFileHoldsTheFiveKeysInUtf8AndReadsBack) {
    TempFolder folder;
    const auto file = folder / "传奇 登录器.ini";
    TLauncherState saved;
    saved.ScreenWidth = 1280;
    saved.ScreenHeight = 720;
    saved.WindowFlag = true;
    saved.VSync = false;
    saved.Accel3D = false;
    saved.HighQuality = true;
    SaveClientSettings(saved, file);
    EXPECT_EQ(ReadFile(file),
              "[客户端]\n分辨率=1280x720\n窗口化=1\n垂直同步=0\n3D加速=0\n高画质=1\n");
    TLauncherState loaded;
    LoadClientSettings(loaded, file, kModes);
    EXPECT_EQ(loaded.ScreenWidth, 1280);
    EXPECT_EQ(loaded.ScreenHeight, 720);
    EXPECT_TRUE(loaded.WindowFlag);
    EXPECT_FALSE(loaded.VSync);
    EXPECT_FALSE(loaded.Accel3D);
    EXPECT_TRUE(loaded.HighQuality);
}

// A default TLauncherState saves 1024x768. The Runner key in the same section and the other
// section both survive the save.
TEST(LaunchSettingsFileTest, SaveKeepsOtherEntries) {
    TempFolder folder;
    const auto file = folder / "t.ini";
    WriteFile(file, "[客户端]\nRunner=wine\n[其他]\na=b\n");
    SaveClientSettings(TLauncherState{}, file);
    const TIniFile ini = TIniFile::Load(file);
    EXPECT_EQ(ini.Read("其他", "a"), "b");
    EXPECT_EQ(ReadClientRunner(file), "wine");
    EXPECT_EQ(ini.Read("客户端", "分辨率"), "1024x768");
}

struct LoadCase {
    const char* name;
    const char* text;
    int width, height;
    bool windowFlag, vsync;
};

// Where nothing valid is read, the state keeps its defaults: 1024x768, not windowed, vertical sync
// on. The editor style case shows that a byte order mark, a ';' comment, CRLF line ends and spaces
// around names and values are all tolerated. The garbage case shows that an unclosed section, an
// empty key and a line without '=' are skipped.
TEST(LaunchSettingsFileTest, LoadChecksTheResolutionAgainstTheDisplayModes) {
    const LoadCase cases[] = {
        {"offered mode", "[客户端]\n分辨率=800x600\n", 800, 600, false, true},
        {"mode not offered", "[客户端]\n分辨率=1366x768\n", 1024, 768, false, true},
        {"empty value", "[客户端]\n分辨率=\n", 1024, 768, false, true},
        {"missing keys", "[客户端]\n", 1024, 768, false, true},
        {"other section", "[client]\n窗口化=1\n", 1024, 768, false, true},
        {"flags", "[客户端]\n窗口化=1\n垂直同步=0\n", 1024, 768, true, false},
        {"flag not a number", "[客户端]\n窗口化=yes\n", 1024, 768, false, true},
        {"editor style", "\xEF\xBB\xBF; note\r\n[ 客户端 ]\r\n 分辨率 = 1280x720 \r\n", 1280, 720,
         false, true},
        {"garbage lines", "junk\n[客户端\n=1\n[客户端]\n窗口化\n", 1024, 768, false, true},
    };
    // A fresh folder per case keeps one case's file from reaching the next.
    for (const LoadCase& c : cases) {
        TempFolder folder;
        WriteFile(folder / "s.ini", c.text);
        TLauncherState state;
        LoadClientSettings(state, folder / "s.ini", kModes);
        EXPECT_EQ(state.ScreenWidth, c.width) << c.name;
        EXPECT_EQ(state.ScreenHeight, c.height) << c.name;
        EXPECT_EQ(state.WindowFlag, c.windowFlag) << c.name;
        EXPECT_EQ(state.VSync, c.vsync) << c.name;
    }
}

// A missing file leaves a value set beforehand untouched. A file of 2 << 20 bytes (2 MiB) throws
// std::runtime_error instead of being parsed.
TEST(LaunchSettingsFileTest, MissingFileChangesNothingAndOversizedFileIsRefused) {
    TempFolder folder;
    TLauncherState state;
    state.ScreenWidth = 800;
    LoadClientSettings(state, folder / "none.ini", kModes);
    EXPECT_EQ(state.ScreenWidth, 800);
    WriteFile(folder / "big.ini", std::string(2 << 20, 'x'));
    EXPECT_THROW(LoadClientSettings(state, folder / "big.ini", kModes), std::runtime_error);
}

// Sets an environment variable for one scope and restores it after.
class ScopedEnv {
public:
    // old_ holds the value from before the scope, or nothing when the variable was unset. The
    // destructor hands it back to SetEnvironment.
    ScopedEnv(const char* name, const std::string& value)
        : name_(name), old_(platform::GetEnvironment(name)) {
        platform::SetEnvironment(name, value);
    }
    ~ScopedEnv() { platform::SetEnvironment(name_, old_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The settings survive a restart in the user's settings folder; a file at the earlier place in
// the temporary folder moves there once.
class PlayerSettingsPlaceTest : public ::testing::Test {
protected:
    // folder is declared before the ScopedEnv members, so its path exists when they are built. It
    // is removed only after they have restored the environment.
    TempFolder folder;
    // The settings folder and the temporary folder as Linux and Windows find them.
    ScopedEnv config{"XDG_CONFIG_HOME", (folder / "config").string()};
    ScopedEnv appData{"APPDATA", (folder / "config").string()};
    ScopedEnv temp{"TMPDIR", (folder / "tmp").string()};
    ScopedEnv tmp{"TMP", (folder / "tmp").string()};
    ScopedEnv windowsTemp{"TEMP", (folder / "tmp").string()};
    // The '/' in the title becomes '_' in the file name, and the file sits in a torvane folder
    // under the settings folder.
    std::filesystem::path settings = folder / "config" / "torvane" / "传奇_登录器.ini";
    std::filesystem::path earlier = folder / "tmp" / "传奇_登录器.ini";
};

// Asking for the path when there is no earlier file neither moves nor creates anything.
TEST_F(PlayerSettingsPlaceTest, SettingsFileLivesInTheSettingsFolderUnderTheTitle) {
    EXPECT_EQ(SettingsFileName("传奇/登录器"), settings);
    EXPECT_EQ(EarlierSettingsFileName("传奇/登录器"), earlier);
    EXPECT_EQ(PlayerSettingsFile("传奇/登录器"), settings);
    EXPECT_FALSE(std::filesystem::exists(settings));  // nothing to move, nothing written
}

// The first call moves the earlier file with its content. Once the settings file exists, a new
// earlier file is left in place and does not overwrite it.
TEST_F(PlayerSettingsPlaceTest, EarlierFileMovesOnce) {
    std::filesystem::create_directories(earlier.parent_path());
    WriteFile(earlier, "[客户端]\nRunner=my-runner\n");
    EXPECT_EQ(PlayerSettingsFile("传奇/登录器"), settings);
    EXPECT_EQ(ReadClientRunner(settings), "my-runner");
    EXPECT_FALSE(std::filesystem::exists(earlier));

    WriteFile(earlier, "[客户端]\nRunner=stale\n");
    EXPECT_EQ(PlayerSettingsFile("传奇/登录器"), settings);
    EXPECT_EQ(ReadClientRunner(settings), "my-runner");
    EXPECT_TRUE(std::filesystem::exists(earlier));
}

// A non-empty player runner wins, then a non-empty operator runner, and wine is used when both are
// empty.
TEST(LaunchSettingsFileTest, PlayerRunnerBeatsOperatorRunnerBeatsWine) {
    const struct {
        const char* player;
        const char* operatorRunner;
        const char* chosen;
    } cases[] = {{"", "", "wine"},
                 {"", "/opt/mir/run-client", "/opt/mir/run-client"},
                 {"wine64", "/opt/mir/run-client", "wine64"},
                 {"wine64", "", "wine64"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseClientRunner(c.player, c.operatorRunner), c.chosen)
            << c.player << " / " << c.operatorRunner;
    }
}

// A line break in a value or an '=' in a key throws std::invalid_argument, so neither can add a
// line or a section to the file.
TEST(LaunchSettingsFileTest, IniWriteRefusesLineBreaks) {
    TIniFile ini;
    EXPECT_THROW(ini.Write("客户端", "Runner", "wine\n[x]"), std::invalid_argument);
    EXPECT_THROW(ini.Write("客户端", "a=b", "1"), std::invalid_argument);
}

// The checkbox handler receives the box's current state and sets WindowFlag to its opposite. Entry
// 16 of the resolution table is 1920x1080, and a text with a trailing 'x' leaves the width at
// 1920.
TEST(LaunchSettingsFileTest, SkinControlsChangeTheState) {
    TLauncherState state;
    WinCheckboxOnClick(state, false);
    EXPECT_TRUE(state.WindowFlag);
    WinCheckboxOnClick(state, true);
    EXPECT_FALSE(state.WindowFlag);
    FPLOnChange(state, ResolutionTable()[16].text);
    EXPECT_EQ(state.ScreenWidth, 1920);
    EXPECT_EQ(state.ScreenHeight, 1080);
    FPLOnChange(state, "1920x1080x");
    EXPECT_EQ(state.ScreenWidth, 1920);
}

// Duplicates collapse into one entry. 640x480 is dropped while 800x600 and 900x600 stay. Modes
// sort by width, then height, so 1280x720 comes before 1280x1024.
TEST(LaunchDisplayModesTest, KeepsWideModesOnceSorted) {
    const std::vector<platform::DisplayMode> modes = {{1024, 768}, {640, 480}, {800, 600},
                                                      {1024, 768}, {640, 480}, {800, 600}};
    EXPECT_EQ(DisplayModeTexts(modes), (std::vector<std::string>{"800x600", "1024x768"}));
    const std::vector<platform::DisplayMode> mixed = {{1280, 1024}, {1280, 720}, {900, 600}};
    EXPECT_EQ(DisplayModeTexts(mixed),
              (std::vector<std::string>{"900x600", "1280x720", "1280x1024"}));
    EXPECT_TRUE(DisplayModeTexts({}).empty());
}

// Parsing uses only the separator it is given. It rejects a missing width, a negative value, a
// trailing space and an eleven-digit width.
TEST(LaunchDisplayModesTest, ResolutionTextsParseStrictly) {
    struct Case {
        const char* text;
        char separator;
        bool valid;
    };
    for (const Case& c :
         {Case{"1024x768", 'x', true}, Case{"1024*768", '*', true}, Case{"1024*768", 'x', false},
          Case{"x768", 'x', false}, Case{"1024x-768", 'x', false}, Case{"1024x768 ", 'x', false},
          Case{"99999999999x1", 'x', false}}) {
        EXPECT_EQ(ParseResolution(c.text, c.separator).has_value(), c.valid) << c.text;
    }
    EXPECT_EQ(ResolutionTable().size(), 17u);
}

}  // namespace
}  // namespace torvane
