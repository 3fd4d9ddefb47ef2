/*
 * Checks that launcher settings text, made of Name = value lines, is read into TLauncherConfig.
 * The example file is read through ReadLauncherSettings, and edited copies of it through
 * ParseLauncherSettings. WithLine replaces or removes a single setting's line, so each case
 * differs from a valid file in one place only. Refusals are checked by finding the expected text
 * inside the TSettingsError message.
 */
#include <gtest/gtest.h>

#include "launcher/core/LauncherConfigFields.h"
#include "tests/core/ConfigSamples.h"
#include "tools/pack/LauncherSettings.h"

namespace torvane {
namespace {

std::string Example() {
    const auto bytes = test::ReadBytes(TORVANE_SETTINGS_EXAMPLE);
    return {bytes.begin(), bytes.end()};
}

// The example with the line of setting `name` replaced by `line` (removed if empty).
std::string WithLine(const std::string& name, const std::string& line) {
    std::string content = Example();
    // Searching with the newline in front matches the name only at the start of a line. The + 1
    // steps over that newline.
    const std::size_t start = content.find("\n" + name + " =") + 1;
    const std::size_t end = content.find('\n', start);
    // The replaced span includes the line's own newline. An empty replacement therefore removes
    // the line entirely.
    content.replace(start, end - start + 1, line.empty() ? "" : line + "\n");
    return content;
}

std::string Repeat(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

TEST(LauncherSettingsTest, ReadsTheExample) {
    const TLauncherConfig config = ReadLauncherSettings(TORVANE_SETTINGS_EXAMPLE);
    EXPECT_EQ(config.Title.Utf8(), "热血传奇 怀旧版");
    EXPECT_EQ(config.ListUrl.Ansi(), "http://www.example.com/serverinfo.xml");
    EXPECT_EQ(config.ShieldEnabled, 1);
    EXPECT_EQ(config.ResDir.Ansi(), "Data\\Launcher");
    EXPECT_EQ(config.DefWindow, 1);
    EXPECT_EQ(config.Def3D, 0);
    EXPECT_EQ(config.ClientLimit, 3);
    EXPECT_EQ(config.NewsPage.Ansi(), "http://www.example.com/news.html");
    EXPECT_EQ(config.ClientRunner.Ansi(), "wine");
    // SkinSize is not set in the settings, so it stays 0 after reading.
    EXPECT_EQ(config.SkinSize, 0u);
}

// Settings written before the runner existed still pack: the runner is optional and empty.
TEST(LauncherSettingsTest, ClientRunnerMayBeLeftOut) {
    const TLauncherConfig config = ParseLauncherSettings(WithLine("ClientRunner", ""));
    EXPECT_EQ(config.ClientRunner.Length, 0);
    EXPECT_EQ(ParseLauncherSettings(WithLine("ClientRunner", "ClientRunner = /opt/mir/run"))
                  .ClientRunner.Ansi(),
              "/opt/mir/run");
}

TEST(LauncherSettingsTest, AcceptsEdgesOfTheFormat) {
    // Fifty characters of two GBK bytes each make exactly 100 bytes, the most the Title field
    // takes. Adding one "x" makes 101, which the refusal cases below expect.
    const std::pair<std::string, std::string> cases[] = {
        {"title of exactly 100 GBK bytes", WithLine("Title", "Title = " + Repeat("热", 50))},
        {"lower-case name", WithLine("ClientLimit", "clientlimit = 255")},
        {"Boolean word", WithLine("ShieldEnabled", "ShieldEnabled = False")},
        {"empty text", WithLine("ListUrl", "ListUrl =")},
        {"BOM and CRLF", "\xEF\xBB\xBF" + WithLine("Def3D", "Def3D = yes\r")},
    };
    for (const auto& [name, content] : cases)
        EXPECT_NO_THROW(ParseLauncherSettings(content)) << name;
}

TEST(LauncherSettingsTest, InvalidSettingsAreRefusedNamingTheField) {
    // Each case gives a name, the file content and text that must appear in the error. Most
    // content is the example with one line changed.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"unknown name", Example() + "Colour = red\n", "unknown setting \"Colour\""},
        {"title too long", WithLine("Title", "Title = " + Repeat("热", 50) + "x"),
         "Title: text takes 101 bytes in GBK, the field holds at most 100"},
        {"client cfg name too long",
         WithLine("ClientCfgName", "ClientCfgName = " + Repeat("c", 21)),
         "ClientCfgName: text takes 21 bytes"},
        {"text outside the code page", WithLine("Title", "Title = 😀"),
         "Title: text cannot be written in the code page GBK"},
        {"byte above 255", WithLine("ClientLimit", "ClientLimit = 256"),
         "ClientLimit: expected a whole number from 0 to 255, got \"256\""},
        {"negative byte", WithLine("DefResolution", "DefResolution = -1"),
         "DefResolution: expected"},
        {"byte with junk", WithLine("ClientOpt", "ClientOpt = 3x"), "ClientOpt: expected"},
        {"empty byte", WithLine("ClientOpt", "ClientOpt ="), "ClientOpt: expected"},
        {"bad Boolean", WithLine("ShieldEnabled", "ShieldEnabled = maybe"),
         "ShieldEnabled: expected 1 or 0"},
        {"computed field", Example() + "SkinSize = 5\n", "SkinSize: is filled in by torvane-pack"},
        {"given twice", Example() + "title = again\n", "Title: setting is given twice"},
        {"missing setting", WithLine("NewsPage", ""), "NewsPage: setting is missing"},
        {"no equals sign", WithLine("Title", "Title 热血"), "expected Name = value"},
    };
    // ADD_FAILURE lets the loop go on, so every accepted case is reported, not just the first.
    for (const auto& [name, content, error] : cases) {
        try {
            ParseLauncherSettings(content);
            ADD_FAILURE() << name << " was accepted";
        } catch (const TSettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos)
                << name << ": " << e.what();
        }
    }
}

TEST(LauncherSettingsTest, ErrorsNameTheLine) {
    try {
        ParseLauncherSettings("# comment\nTitle = a\nBogus = 1\n");
        ADD_FAILURE();
    } catch (const TSettingsError& e) {
        EXPECT_STREQ(e.what(), "line 3: unknown setting \"Bogus\"");
    }
}

}  // namespace
}  // namespace torvane
