// Runs the torvane-pack program as an operator would.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "launcher/core/LauncherConfigFields.h"
#include "platform/CodePage.h"
#include "tests/core/ConfigSamples.h"
#include "tests/core/ProgramRun.h"

namespace torvane {
namespace {

// Runs the built torvane-pack program in a scratch folder that this fixture owns.
class PackToolTest : public testing::Test {
protected:
    test::TProgramRun Pack(const std::filesystem::path& settings,
                           const std::filesystem::path& launcher) {
        // The output path is always "packed" in the scratch folder.
        // FailuresAreNamedAndWriteNothing can then check that no file appears there.
        return test::RunProgram({TORVANE_PACK_TOOL, "--settings", settings.string(), "--launcher",
                                 launcher.string(), "--out", Out().string()},
                                dir_.Path());
    }
    std::filesystem::path File(std::string_view name, std::string_view content) {
        const auto path = dir_.Path() / name;
        // Binary mode writes the content byte for byte, with no line-ending changes.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::filesystem::path Out() const { return dir_.Path() / "packed"; }
    const std::filesystem::path& Dir() const { return dir_.Path(); }

private:
    test::TScratchDir dir_;
};

// A distinct value for every setting, texts filling their fields where a value can.
std::map<std::string, std::string> DistinctSettings() {
    std::map<std::string, std::string> settings;
    int index = 0;
    for (const TConfigField& field : LauncherConfigFields()) {
        // The index grows for every field, including the skipped file spans, so each value depends
        // on the field's position in LauncherConfigFields.
        ++index;
        std::string value;
        if (field.Kind == TConfigFieldKind::kText) {
            // The value grows until its UTF-8 size equals Capacity. The two Chinese characters
            // take 3 bytes each in UTF-8 but 2 in GBK, so the stored text is 2 bytes short of the
            // field: for a capacity of 100, that is 100 bytes of UTF-8 and 98 of GBK.
            value = std::string(field.Name) + " 传奇";
            while (value.size() + 1 <= field.Capacity) value += static_cast<char>('a' + index % 26);
        } else if (field.Kind == TConfigFieldKind::kBoolean) {
            value = index % 2 ? "1" : "0";
        } else if (field.Kind == TConfigFieldKind::kByte) {
            // 200 + index is a valid byte only while index is at most 55.
            value = std::to_string(200 + index);
        } else {
            // File spans are filled in by the pack tool, and the settings reader refuses them.
            continue;
        }
        settings[std::string(field.Name)] = value;
    }
    return settings;
}

std::string SettingsText(const std::map<std::string, std::string>& settings) {
    std::string text = "# every setting\n";
    // A std::map gives the settings in name order.
    for (const auto& [name, value] : settings) text += name + " = " + value + "\n";
    return text;
}

TEST_F(PackToolTest, HelpDescribesTheCommandLine) {
    const auto run = test::RunProgram({TORVANE_PACK_TOOL, "--help"}, Dir());
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_NE(run.Output.find("usage: torvane-pack --settings FILE --launcher IN --out OUT"),
              std::string::npos);
}

TEST_F(PackToolTest, BadCommandLinesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {TORVANE_PACK_TOOL},
        {TORVANE_PACK_TOOL, "--settings", "a", "--launcher", "b"},
        {TORVANE_PACK_TOOL, "--settings", "a", "--launcher", "b", "--out"},
        {TORVANE_PACK_TOOL, "--colour", "red"}};
    for (const auto& arguments : cases) {
        const auto run = test::RunProgram(arguments, Dir());
        // Exit status 2 marks a usage error: no arguments, --out left out, --out with no value, or
        // an unknown option.
        EXPECT_EQ(run.ExitStatus, 2) << arguments.size();
        EXPECT_NE(run.Errors.find("usage:"), std::string::npos);
    }
}

TEST_F(PackToolTest, RoundTripGivesBackEveryField) {
    const auto settings = DistinctSettings();
    const std::vector<std::uint8_t> launcher(5000, 0xCC);
    test::WriteBytes(Dir() / "launcher", launcher);
    const auto run = Pack(File("settings.ini", SettingsText(settings)), Dir() / "launcher");
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;

    const auto packed = test::ReadBytes(Out());
    // 2564 is the configuration block added after the launcher; there is no skin and no embedded
    // files. 5000 + 2564 = 7564, the size the message reports.
    ASSERT_EQ(packed.size(), launcher.size() + 2564);
    EXPECT_EQ(run.Output, "torvane-pack: wrote " + Out().string() +
                              " (7564 bytes: the launcher, 0 bytes of skin, 0 bytes of embedded "
                              "files, the configuration block)\n");
    // The launcher's bytes must come first and unchanged.
    EXPECT_TRUE(std::equal(launcher.begin(), launcher.end(), packed.begin()));
    const TLauncherConfig config = ReadLauncherConfigFrom(Out());
    for (const TConfigField& field : LauncherConfigFields()) {
        SCOPED_TRACE(field.Name);
        const std::string& value = settings.count(std::string(field.Name))
                                       ? settings.at(std::string(field.Name))
                                       : std::string();
        if (field.Kind == TConfigFieldKind::kText) {
            // The stored text is the code-page form of the UTF-8 setting, and it must convert back
            // to the same UTF-8.
            EXPECT_EQ(TextField(config, field), platform::Utf8ToAnsi(value));
            EXPECT_EQ(platform::AnsiToUtf8(TextField(config, field)), value);
        } else if (field.Kind != TConfigFieldKind::kFileSpan) {
            // Every field kind other than text and file span holds a number, which stoi reads back
            // from the setting's text.
            EXPECT_EQ(ByteField(config, field), std::stoi(value));
        }
    }
    // The skin offset points just past the launcher even when the skin is empty.
    EXPECT_EQ(config.SkinOffset, launcher.size());
    EXPECT_EQ(config.SkinSize, 0u);
}

TEST_F(PackToolTest, PackedProgramReadsItsOwnSettings) {
    auto settings = DistinctSettings();
    settings["Title"] = "热血传奇 怀旧版";
    // The probe program is packed like a launcher. Run on its own, it prints the title it reads
    // from its own block.
    const auto run = Pack(File("settings.ini", SettingsText(settings)), TORVANE_CONFIG_PROBE);
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    const auto probe = test::RunProgram({Out().string()}, Dir());
    EXPECT_EQ(probe.ExitStatus, 0) << probe.Errors;
    EXPECT_EQ(probe.Output, "热血传奇 怀旧版\n");
}

TEST_F(PackToolTest, FailuresAreNamedAndWriteNothing) {
    const auto settings = File("settings.ini", SettingsText(DistinctSettings()));
    const auto launcher = File("launcher", std::string(4000, '\x90'));
    auto badSettings = DistinctSettings();
    badSettings["ClientFile"] = std::string(51, 'c');
    const auto invalid = File("invalid.ini", SettingsText(badSettings));
    // A first pack must succeed. Renaming its output makes an already-packed launcher and leaves
    // Out() absent before the cases run.
    ASSERT_EQ(Pack(settings, launcher).ExitStatus, 0);
    const auto alreadyPacked = Dir() / "already-packed";
    std::filesystem::rename(Out(), alreadyPacked);

    const std::tuple<std::string, std::filesystem::path, std::filesystem::path, std::string>
        cases[] = {
            {"missing settings", Dir() / "absent.ini", launcher, "cannot open settings file"},
            {"missing launcher", settings, Dir() / "absent", "cannot open launcher"},
            {"invalid setting", invalid, launcher, "ClientFile: text takes 51 bytes"},
            {"already packed", settings, alreadyPacked, "already carries a configuration block"},
        };
    for (const auto& [name, settingsPath, launcherPath, error] : cases) {
        const auto run = Pack(settingsPath, launcherPath);
        // Failures during a run exit with 1, distinct from the usage status 2.
        EXPECT_EQ(run.ExitStatus, 1) << name;
        EXPECT_NE(run.Errors.find(error), std::string::npos) << name << ": " << run.Errors;
        // A failed pack must leave no output file, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(Out())) << name;
    }
}

}  // namespace
}  // namespace torvane
