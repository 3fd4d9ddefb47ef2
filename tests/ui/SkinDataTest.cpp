/*
 * Tests the skin layers against each other: the text description with its typed lookups, the
 * package that bundles named files, the encoded skin data wrapped around a package, and the
 * compiler that gathers and checks a skin folder. Each round trip compares the files read back
 * with the files written. The corruption suites write a fresh blob, change it with one mutation,
 * and pass only if reading throws SkinDataError with the expected fragment in its message.
 * Reaching the end of the try block counts as a failure.
 */
#include <gtest/gtest.h>

#include "launcher/ui/skin/SkinData.h"
#include "launcher/ui/skin/SkinDescription.h"
#include "tests/chores/TempFolder.h"
#include "tools/skin/SkinCompiler.h"

namespace torvane {
namespace {

using test::TempFolder;
using test::WriteFile;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The PNG content is built with an explicit length of 6 so that its embedded zero byte stays part
// of the data; a plain literal would end at that byte.
TSkinFiles SampleFiles() {
    return {{"skin.ini", Bytes("[Form]\nWidth=300\n[Start]\nClass=TuStartBtton\n")},
            {"a.png", Bytes(std::string("\x89PNG\0\x01", 6))}};
}

// Covers a ';' comment line, CRLF endings, spaces around '=', and a caption that keeps every '='
// after the first one. A six-digit colour gets alpha FF, so #F0F0F0 becomes 0xFFF0F0F0, while
// eight digits are taken as ARGB.
TEST(SkinDescription, ReadsFormAndControlsInOrder) {
    TSkinDescription description = ParseSkinDescription(
        "; comment\n[Form]\r\nWidth = 867\nTransparentColor=#F0F0F0\n\n"
        "[Status]\nClass=TuInfLable\nCaption=正在检查 = 更新\nLeft=x\n[Title]\nClass=TuLable\n"
        "Colour=#80FF000\nFontColor=#80FF0000\nVisible=false\n");
    // Left=x is a line that could be placed, so it is not a problem; its bad number only shows as
    // nullopt when Integer reads it.
    EXPECT_TRUE(description.problems.empty());
    EXPECT_EQ(description.form.Integer("Width"), 867);
    EXPECT_EQ(description.form.Color("TransparentColor"), 0xFFF0F0F0u);
    ASSERT_EQ(description.controls.size(), 2u);
    EXPECT_EQ(description.controls[0].name, "Status");
    EXPECT_EQ(description.controls[0].Text("Caption"), "正在检查 = 更新");
    EXPECT_EQ(description.controls[0].Integer("Left"), std::nullopt);
    // #80FF000 has seven hex digits, neither six nor eight, so no colour is read.
    EXPECT_EQ(description.controls[1].Color("Colour"), std::nullopt);
    EXPECT_EQ(description.controls[1].Color("FontColor"), 0x80FF0000u);
    EXPECT_EQ(description.controls[1].Boolean("Visible"), false);
    // Formatting and parsing again must give back the same key/value pairs for a control.
    EXPECT_EQ(ParseSkinDescription(FormatSkinDescription(description)).controls[0].values,
              description.controls[0].values);
}

TEST(SkinDescription, NotesLinesItCannotPlace) {
    TSkinDescription description = ParseSkinDescription("Width=3\n[Form]\nno equals sign\n");
    // A key before any section and a line without '=' are both reported verbatim, in the order
    // they appear.
    EXPECT_EQ(description.problems, (std::vector<std::string>{"Width=3", "no equals sign"}));
}

TEST(SkinPackage, RoundTrips) {
    EXPECT_EQ(ReadSkinPackage(WriteSkinPackage(SampleFiles())), SampleFiles());
}

// name becomes the test's suffix, apply changes the written bytes in place, and error is a
// fragment the thrown message must contain.
struct Corruption {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* error;
};

class SkinPackageCorruption : public ::testing::TestWithParam<Corruption> {};

TEST_P(SkinPackageCorruption, IsRejectedWithAClearError) {
    std::vector<std::uint8_t> bytes = WriteSkinPackage(SampleFiles());
    GetParam().apply(bytes);
    try {
        ReadSkinPackage(bytes);
        FAIL() << "accepted";
    } catch (const SkinDataError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos)
            << error.what();
    }
}

// Each message names the stage where reading stopped. CutTail and TrailingBytes differ by one byte
// at the end: the first leaves file 2 one byte short, the second leaves one byte past it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinPackageCorruption,
    ::testing::Values(
        Corruption{"Empty", [](auto& b) { b.clear(); }, "truncated in the signature"},
        Corruption{"BadSignature", [](auto& b) { b[0] = 'X'; }, "bad signature"},
        Corruption{"HugeCount", [](auto& b) { b[7] = 0x7F; }, "at most 4096"},
        Corruption{"CutInName", [](auto& b) { b.resize(12); }, "truncated in file 1"},
        Corruption{"CutTail", [](auto& b) { b.pop_back(); }, "truncated in file 2"},
        Corruption{"LyingSize", [](auto& b) { b[8 + 2 + 5] = 0xFF; }, "truncated in file 1"},
        Corruption{"TrailingBytes", [](auto& b) { b.push_back(0); }, "bytes after its last file"}),
    [](const auto& info) { return info.param.name; });

class SkinDataCorruption : public ::testing::TestWithParam<Corruption> {};

TEST_P(SkinDataCorruption, IsRejectedWithTheLayerThatFailed) {
    std::vector<std::uint8_t> data = EncodeSkinData(SampleFiles());
    GetParam().apply(data);
    try {
        DecodeSkinData(data);
        FAIL() << "accepted";
    } catch (const SkinDataError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos)
            << error.what();
    }
}

// Errors name the layer that failed. A raw package that was never enciphered passes the decipher
// step and is only refused when it will not inflate.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinDataCorruption,
    ::testing::Values(
        Corruption{"TooShort", [](auto& b) { b.resize(5); }, "does not decipher"},
        Corruption{"CutTail", [](auto& b) { b.resize(b.size() - 9); }, "does not inflate"},
        Corruption{"FlippedByte", [](auto& b) { b[12] ^= 0x40; }, "does not inflate"},
        Corruption{"NotEnciphered", [](auto& b) { b = WriteSkinPackage(SampleFiles()); },
                   "does not inflate"}),
    [](const auto& info) { return info.param.name; });

TEST(SkinData, RoundTrips) {
    EXPECT_EQ(DecodeSkinData(EncodeSkinData(SampleFiles())), SampleFiles());
}

TEST(SkinCompiler, CompilesTheDefaultSkin) {
    TSkinFiles files = CollectSkinFolder(TORVANE_DEFAULT_SKIN_DIR);
    EXPECT_TRUE(files.count("skin.ini"));
    EXPECT_TRUE(files.count("background.png"));
    EXPECT_TRUE(files.count("start_disabled.png"));
    // Compiling the folder and decoding the result must give exactly the files that
    // CollectSkinFolder gathers.
    EXPECT_EQ(DecodeSkinData(CompileSkinFolder(TORVANE_DEFAULT_SKIN_DIR)), files);
}

// Collection reports every problem in a single error rather than stopping at the first one.
TEST(SkinCompiler, ListsEveryProblemOfAFolder) {
    TempFolder folder;
    WriteFile(folder / "skin.ini",
              "[Form]\nstray line\n[A]\nClass=TuBogus\n[B]\nClass=TuImage\nPicture=missing.png\n"
              "[C]\nClass=TuImage\nPicture=../escape.png\n");
    // escape.png really exists beside the folder, so [C] is refused for climbing out of the
    // folder, not for a missing file.
    WriteFile(folder.path().parent_path() / "escape.png", "x");
    try {
        CollectSkinFolder(folder.path());
        FAIL() << "accepted";
    } catch (const TSkinCompileError& error) {
        std::string text = error.what();
        EXPECT_NE(text.find("cannot read line: stray line"), std::string::npos) << text;
        EXPECT_NE(text.find("[A] unknown class 'TuBogus'"), std::string::npos);
        EXPECT_NE(text.find("[B] Picture: no picture missing.png"), std::string::npos);
        EXPECT_NE(text.find("[C] Picture: no picture ../escape.png"), std::string::npos);
    }
    // The file lies outside the temporary folder, so it is removed here.
    std::filesystem::remove(folder.path().parent_path() / "escape.png");
    // A folder that does not exist is refused too.
    EXPECT_THROW(CollectSkinFolder(folder / "nothing"), TSkinCompileError);
}

}  // namespace
}  // namespace torvane
