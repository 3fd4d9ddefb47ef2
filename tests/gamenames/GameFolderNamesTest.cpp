// Names inside the game folder: confinement, resolution against what exists on disk, table
// keys and the code-page bytes sent to sites.
#include <gtest/gtest.h>

#include "common/GameFolderNames.h"
#include "common/Guid.h"
#include "tests/platform/EntryNames.h"
#include "tests/platform/SystemPath.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

class GameFolder : public ::testing::Test {
protected:
    GameFolder() { fs::create_directories(game); }
    ~GameFolder() override { fs::remove_all(game); }
    // The game folder followed by the elements of relative ("/" between them; a trailing "/"
    // adds the system's delimiter), as the system writes such a path.
    fs::path Below(std::string_view relative) const {
        fs::path path = game;
        std::size_t start = 0;
        for (std::size_t end; (end = relative.find('/', start)) != std::string_view::npos;
             start = end + 1)
            path /= relative.substr(start, end - start);
        return path / relative.substr(start);
    }
    fs::path game = fs::temp_directory_path() / ("torvane-names-" + NewGuidText());
};

TEST_F(GameFolder, NamesStayInsideTheGameFolder) {
    struct Case {
        const char* name;
        const char* expected;  // below the game folder; nullptr: refused
    } cases[] = {
        {"Data\\Hum.wzl", "Data/Hum.wzl"},
        {"Map/0.map", "Map/0.map"},
        {"Wav\\\\Hit.wav", "Wav/Hit.wav"},
        {"", nullptr},
        {"\\Windows\\x.dll", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\x.map", nullptr},
        {"c:x.map", nullptr},
        {"Data\\x.map:stream", nullptr},
        {"..\\x.map", nullptr},
        {"Data\\..\\..\\x.map", nullptr},
        {"Data/./x.map", nullptr},
    };
    for (const auto& c : cases) {
        const auto path = GameFilePath(game, c.name);
        if (c.expected) {
            ASSERT_TRUE(path) << c.name;
            EXPECT_EQ(*path, game / c.expected) << c.name;
        } else {
            EXPECT_FALSE(path) << c.name;
        }
    }
    EXPECT_FALSE(GameFilePath(game, std::string("a\0b", 3)));
}

// On a disk that ignores letter case (Windows) "wav" is the folder "Wav" again; on one that
// keeps it (Linux) it is a second folder, and the name written exactly wins.
TEST_F(GameFolder, ElementsTakeTheSpellingFoundOnDisk) {
    fs::create_directories(game / "Data" / "sub");
    fs::create_directories(game / "map");
    fs::create_directories(game / "Wav");
    fs::create_directories(game / "wav");
    const bool twoWavs = test::EntryNames(game).count("wav") == 1;
    struct Case {
        const char* name;
        const char* expected;  // elements below the game folder, split by "/"
    } cases[] = {
        {"data\\x.wzl", "Data/x.wzl"},
        {"DATA/SUB/Y.wzl", "Data/sub/Y.wzl"},
        {"Map\\0.map", "map/0.map"},
        {"wav\\a.wav", twoWavs ? "wav/a.wav" : "Wav/a.wav"},
        {"Wav\\a.wav", "Wav/a.wav"},
        {"WAV\\a.wav", "Wav/a.wav"},  // of two other spellings, the smaller
        {"New\\Data\\x", "New/Data/x"},
    };
    for (const auto& c : cases) {
        const auto path = GameFilePath(game, c.name);
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(path->string(), Below(c.expected).string()) << c.name;
    }
    // Folder texts are written the system's way and end in its delimiter.
    EXPECT_EQ(ResolveGameFolder(game.string(), "data", "$Sound"), Below("Data/Sound/").string());
    EXPECT_EQ(ResolveGameFolder(game.string(), "", ".\\DATA\\SUB"), Below("Data/sub/").string());
    EXPECT_EQ(ResourceFolder(game, "DATA\\").string(), Below("Data").string());
    EXPECT_EQ(ResourceFolder(game, ""), game);
    EXPECT_THROW(ResourceFolder(game, "..\\up"), EUnsafePath);
}

TEST(GameNames, NativeTextsUseTheSystemsDelimiter) {
    const std::string delimiter{static_cast<char>(fs::path::preferred_separator)};
    EXPECT_EQ(NativePathText("a/b\\c"), (fs::path("a") / "b\\c").string());
    EXPECT_EQ(NativeFolderText("a/b"), (fs::path("a") / "b" / "").string());
    EXPECT_EQ(NativeFolderText("a" + delimiter), "a" + delimiter);
    EXPECT_EQ(NativeFolderText(""), "");
}

TEST(GameNames, KeysIgnoreLetterCaseAndDelimiterKind) {
    EXPECT_EQ(GameNameKey("data/Hum.wzl"), "DATA\\HUM.WZL");
    EXPECT_EQ(GameNameKey("DATA\\hum.WZL"), GameNameKey("data/Hum.wzl"));
    EXPECT_EQ(GameNameKey("\xE4\xBC\xA0"
                          "a"),
              "\xE4\xBC\xA0"
              "A");
    struct Case {
        const char* text;
        const char* prefix;
        std::size_t at;
    } cases[] = {
        {"D:\\mir\\Data\\Hum.pak|pw", "Data/", 7},
        {"D:/mir/Data/Hum.pak|pw", "Data\\", 7},
        {"D:\\mir\\data\\Hum.pak|pw", "Data\\", 7},
        {"D:\\mydata\\Data\\Hum.pak|pw", "Data\\", 10},  // at the start of an element only
        {"Data\\Hum.pak|pw", "Data/", 0},
        {"D:\\mir\\Hum.pak|pw", "Data/", std::string::npos},
    };
    for (const auto& c : cases) EXPECT_EQ(FindGameNamePrefix(c.text, c.prefix), c.at) << c.text;
}

TEST(GameNames, FolderTextsKeepTheirDelimiter) {
    EXPECT_EQ(WithFolderDelimiter("Data"), test::SystemPath("Data/"));  // the system's delimiter
    EXPECT_EQ(WithFolderDelimiter("Data\\"), "Data\\");
    EXPECT_EQ(WithFolderDelimiter("Data/"), "Data/");
    EXPECT_EQ(WithFolderDelimiter(""), "");
    EXPECT_EQ(WithTrailingDelimiter("a\\b"), "a/b/");
}

TEST(GameNames, SitesGetTheCodePageBytes) {
    EXPECT_EQ(CodePageName("\xE4\xBC\xA0\xE5\xA5\x87"), "\xB4\xAB\xC6\xE6");  // 传奇 in GBK
    EXPECT_EQ(SitePathOf("Data\\\xE4\xBC\xA0\xE5\xA5\x87 1.wzl"), "Data/%B4%AB%C6%E6%201.wzl");
    // A name the code page cannot write goes as UTF-8 rather than not at all.
    EXPECT_EQ(SitePathOf("\xF0\x9F\x98\x80.map"), "%F0%9F%98%80.map");
}

}  // namespace
}  // namespace torvane
