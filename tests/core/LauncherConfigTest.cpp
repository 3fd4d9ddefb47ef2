/*
 * Tests the launcher configuration record: its field table against the fixed byte layout and the
 * rule for using the built-in server list. It also covers how length-prefixed texts are read and
 * converted, a block round trip, and where ClientRunner sits relative to the check value. Finally
 * it runs ReadLauncherConfigFrom on files that end in good or faulty blocks. Blocks come from
 * MakeConfigBlock, and each fault must surface as a TLauncherConfigError whose message contains a
 * given phrase.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/core/LauncherConfigBlock.h"
#include "launcher/core/LauncherConfigFields.h"
#include "tests/core/ConfigSamples.h"

namespace torvane {
namespace {

using test::TBlockFault;

// Compares every byte before CheckValue plus the ClientRunner field. The check value itself is
// left out because a sample record is never sealed, while a record read from a block is.
bool SameSettings(const TLauncherConfig& a, const TLauncherConfig& b) {
    return std::memcmp(&a, &b, offsetof(TLauncherConfig, CheckValue)) == 0 &&
           std::memcmp(&a.ClientRunner, &b.ClientRunner, sizeof a.ClientRunner) == 0;
}

TEST(LauncherConfigTest, FieldTableFollowsTheRecordLayout) {
    using enum TConfigFieldKind;
    // Each text field takes a length byte plus its capacity, so Title at 0 with 100 characters
    // puts ListUrl at 101. SkinSize starts at 1128, two bytes after ShieldUrlBackup ends at 1126.
    // NewsPage ends at 2289 and ClientRunner starts at 2325, so the 36 bytes between belong to no
    // field in the table.
    const TConfigField expected[] = {
        {"Title", kText, 0, 100},           {"ListUrl", kText, 101, 255},
        {"ListUrlBackup", kText, 357, 255}, {"ShieldEnabled", kBoolean, 613, 0},
        {"ShieldUrl", kText, 614, 255},     {"ShieldUrlBackup", kText, 870, 255},
        {"SkinSize", kFileSpan, 1128, 0},   {"SkinOffset", kFileSpan, 1132, 0},
        {"ClientFile", kText, 1136, 50},    {"ResDir", kText, 1187, 50},
        {"ClientOpt", kByte, 1238, 0},      {"ClientCfgName", kText, 1239, 20},
        {"Def3D", kBoolean, 1260, 0},       {"DefWindow", kBoolean, 1261, 0},
        {"DefVSync", kBoolean, 1262, 0},    {"DefResolution", kByte, 1263, 0},
        {"ClientLimit", kByte, 1264, 0},    {"HomePage", kText, 1265, 255},
        {"PayPage", kText, 1521, 255},      {"ContactPage", kText, 1777, 255},
        {"NewsPage", kText, 2033, 255},     {"ClientRunner", kText, 2325, 63}};
    const auto fields = LauncherConfigFields();
    ASSERT_EQ(fields.size(), std::size(expected));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].Name, expected[i].Name);
        EXPECT_EQ(fields[i].Kind, expected[i].Kind) << expected[i].Name;
        EXPECT_EQ(fields[i].Offset, expected[i].Offset) << expected[i].Name;
        EXPECT_EQ(fields[i].Capacity, expected[i].Capacity) << expected[i].Name;
        // Only ClientRunner may be marked optional.
        EXPECT_EQ(fields[i].Optional, fields[i].Name == "ClientRunner") << expected[i].Name;
    }
    EXPECT_EQ(sizeof(TLauncherConfig), 2548u);
    // Name lookup ignores case, and a name not in the table gives null.
    EXPECT_EQ(FindLauncherConfigField("listurl"), &fields[1]);
    EXPECT_EQ(FindLauncherConfigField("Reserved"), nullptr);
}

TEST(LauncherConfigTest, BuiltInServerListIsEmptyOrExactlyLocal) {
    // Only an empty ListUrl or exactly "local" in lower case selects the built-in list; any change
    // of case or a trailing blank does not.
    const std::pair<std::string_view, bool> cases[] = {
        {"local", true},  {"", true},        {"Local", false},
        {"LOCAL", false}, {"local ", false}, {"http://example.com/list.xml", false}};
    for (const auto& [url, builtIn] : cases) {
        TLauncherConfig config{};
        SetTextField(config, *FindLauncherConfigField("ListUrl"), url);
        EXPECT_EQ(config.UsesBuiltInServerList(), builtIn) << '"' << url << '"';
    }
}

TEST(LauncherConfigTest, BytesAfterTheUsedCharactersAreIgnored) {
    TLauncherConfig config = test::SampleLauncherConfig();
    // The length byte says 5, so only "local" counts; the bytes after it in Chars must be ignored
    // both directly and after the record passes through a block.
    config.ListUrl.Length = 5;
    std::memcpy(config.ListUrl.Chars, "localJUNK\xFF\x01", 11);
    EXPECT_EQ(config.ListUrl.Ansi(), "local");
    EXPECT_TRUE(config.UsesBuiltInServerList());

    const TLauncherConfig read =
        DecipherLauncherConfig(test::MakeConfigBlock(config, TBlockFault::kNone));
    EXPECT_EQ(read.ListUrl.Ansi(), "local");
    EXPECT_TRUE(read.UsesBuiltInServerList());
}

TEST(LauncherConfigTest, TextsAreAnsiConvertedToUtf8) {
    TLauncherConfig config{};
    SetTextField(config, *FindLauncherConfigField("Title"), "\xC8\xC8\xD1\xAA");
    EXPECT_EQ(config.Title.Utf8(), "热血");
}

TEST(LauncherConfigTest, BlockRoundTripKeepsEveryField) {
    const TLauncherConfig sample = test::SampleLauncherConfig();
    const auto block = test::MakeConfigBlock(sample, TBlockFault::kNone);
    // 2564 is the 2548-byte record plus 8 bytes of IV from each of the two cipher passes.
    ASSERT_EQ(block.size(), 2564u);
    const TLauncherConfig read = DecipherLauncherConfig(block);
    EXPECT_TRUE(SameSettings(read, sample));
    EXPECT_EQ(read.SkinOffset, 0x0A0B0C0Du);
    EXPECT_TRUE(HasValidCheckValue(read));
}

// The runner sits after the check value, outside its digest: a record sealed with zero there
// (as packed before the runner existed) reads with no runner, and one with a runner keeps it.
TEST(LauncherConfigTest, ClientRunnerFollowsTheCheckValue) {
    TLauncherConfig config = test::SampleLauncherConfig();
    // Zeroing the field makes its length byte zero, so the record read back has an empty runner.
    std::memset(&config.ClientRunner, 0, sizeof config.ClientRunner);
    EXPECT_EQ(DecipherLauncherConfig(test::MakeConfigBlock(config, TBlockFault::kNone))
                  .ClientRunner.Ansi(),
              "");

    // Writes the runner at its byte offset 2325 as a length byte of 4 followed by the characters,
    // without going through SetTextField.
    auto* bytes = reinterpret_cast<std::uint8_t*>(&config);
    const std::uint8_t runner[] = {4, 'w', 'i', 'n', 'e'};
    std::memcpy(bytes + 2325, runner, sizeof runner);
    const TLauncherConfig read =
        DecipherLauncherConfig(test::MakeConfigBlock(config, TBlockFault::kNone));
    EXPECT_EQ(read.ClientRunner.Ansi(), "wine");
    EXPECT_TRUE(HasValidCheckValue(read));
}

// A launcher file: some executable bytes, then whatever a case appends.
struct TFileCase {
    std::string Name;
    std::size_t ExecutableBytes;
    std::vector<std::uint8_t> Tail;
    std::string Error;  // empty: the read succeeds
};

std::vector<TFileCase> FileCases() {
    const TLauncherConfig sample = test::SampleLauncherConfig();
    auto block = [&](TBlockFault fault) { return test::MakeConfigBlock(sample, fault); };
    auto flipped = block(TBlockFault::kNone);
    // A single flipped bit anywhere in the enciphered block must make the deciphered record fail
    // its check value.
    flipped[100] ^= 0x01;
    auto cut = block(TBlockFault::kNone);
    cut.pop_back();
    TLauncherConfig overlong = sample;
    // These blocks are sealed normally, so only the length check can refuse them: 51 exceeds
    // ClientFile's capacity of 50, and 64 exceeds ClientRunner's 63.
    overlong.ClientFile.Length = 51;
    TLauncherConfig overlongRunner = sample;
    overlongRunner.ClientRunner.Length = 64;
    const std::string check = "fails its check value";
    return {
        {"valid", 4000, block(TBlockFault::kNone), ""},
        {"no_block", 4000, {}, check},
        {"too_short", 100, {}, "too short to carry a configuration block"},
        {"enciphered_once_with_first", 4000, block(TBlockFault::kEncipheredOnceWithFirst), check},
        {"enciphered_once_with_second", 4000, block(TBlockFault::kEncipheredOnceWithSecond), check},
        {"passwords_swapped", 4000, block(TBlockFault::kPasswordsSwapped), check},
        {"unsealed", 4000, block(TBlockFault::kUnsealed), check},
        {"flipped_byte", 4000, flipped, check},
        {"cut_tail", 4000, cut, check},
        {"length_beyond_field", 4000, test::MakeConfigBlock(overlong, TBlockFault::kNone),
         "field ClientFile has a length byte beyond its capacity"},
        {"runner_beyond_field", 4000, test::MakeConfigBlock(overlongRunner, TBlockFault::kNone),
         "field ClientRunner has a length byte beyond its capacity"},
    };
}

TEST(LauncherConfigTest, ReadFromFileAcceptsOnlyAValidBlock) {
    test::TScratchDir dir;
    for (const TFileCase& c : FileCases()) {
        // Each file is ExecutableBytes of filler followed by the case's tail, so any block sits at
        // the very end of the file.
        std::vector<std::uint8_t> file(c.ExecutableBytes, 0x90);
        file.insert(file.end(), c.Tail.begin(), c.Tail.end());
        const auto path = dir.Path() / c.Name;
        test::WriteBytes(path, file);
        try {
            const TLauncherConfig read = ReadLauncherConfigFrom(path);
            EXPECT_TRUE(c.Error.empty()) << c.Name << " was accepted";
            // An accepted file must give back the sample's settings; of all the cases, only the
            // valid one is expected to get this far.
            EXPECT_TRUE(SameSettings(read, test::SampleLauncherConfig())) << c.Name;
        } catch (const TLauncherConfigError& error) {
            EXPECT_NE(c.Error, "") << c.Name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Error), std::string::npos)
                << c.Name << ": " << error.what();
        }
    }
}

TEST(LauncherConfigTest, MissingFileNamesThePath) {
    test::TScratchDir dir;
    try {
        ReadLauncherConfigFrom(dir.Path() / "absent");
        ADD_FAILURE();
    } catch (const TLauncherConfigError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot open"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("absent"), std::string::npos);
    }
}

}  // namespace
}  // namespace torvane
