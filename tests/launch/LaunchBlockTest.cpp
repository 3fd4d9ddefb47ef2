/*
 * Tests the launch block handed to the game client. BuildLaunchBlock places each field at a fixed
 * offset in 1012 bytes, as a length-prefixed GBK text or a little-endian integer. ReadLaunchBlock
 * reads it back and rejects damaged blocks. LaunchBlockText turns the block into 1360 characters
 * for the command line, which the simulated client decodes with the password. ClientCommand builds
 * the argument list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "launcher/core/launch/ClientCommand.h"
#include "launcher/core/launch/LaunchBlock.h"
#include "sim/gameclient/LaunchReport.h"

namespace torvane {
namespace {

TLaunchBlockFields SampleFields() {
    TLaunchBlockFields fields;
    fields.ServerName = "传奇一区";
    fields.ServerIP = "127.0.0.1";
    fields.ServerKey = "KEY-\xB4\xAB";  // ANSI bytes pass unchanged
    fields.ResourceDir = "Resource/";
    fields.ServerPort = 7000;
    fields.WindowFlag = true;
    fields.VSync = false;
    fields.Accel3D = true;
    fields.MiniMode = true;
    fields.ScreenWidth = 1366;
    fields.ScreenHeight = 768;
    fields.ListenPort = 10555;
    fields.SecurityFilePath = "/tmp/sec list.dat";
    fields.ClientOption = 7;
    fields.ClientConfigUrl = "http://127.0.0.1/Config/";
    fields.PakListUrl = "http://127.0.0.1/Config/pak.txt";
    return fields;
}

// Reads four bytes little-endian by shifting in from the highest byte down. For example, bytes
// 0x58, 0x1B, 0, 0 give 0x1B58, which is 7000.
std::uint32_t Int32At(const TLaunchBlockBytes& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[offset + i];
    return value;
}

// The first byte is the text's length, and the text follows it.
std::string TextAt(const TLaunchBlockBytes& bytes, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(&bytes[offset + 1]), bytes[offset]);
}

// The offsets in the final loop lie outside every field's text and number, up to the last byte
// 1011, and must all be zero.
TEST(LaunchBlockTest, EveryFieldSitsAtItsOffset) {
    const TLaunchBlockBytes bytes = BuildLaunchBlock(SampleFields());
    EXPECT_EQ(TextAt(bytes, 0), "\xB4\xAB\xC6\xE6\xD2\xBB\xC7\xF8");  // GBK of the server name
    EXPECT_EQ(TextAt(bytes, 31), "127.0.0.1");
    EXPECT_EQ(TextAt(bytes, 62), "KEY-\xB4\xAB");
    EXPECT_EQ(TextAt(bytes, 196), "Resource/");
    EXPECT_EQ(Int32At(bytes, 248), 7000u);
    EXPECT_EQ(bytes[252], 1);
    EXPECT_EQ(bytes[253], 0);
    EXPECT_EQ(bytes[254], 1);
    EXPECT_EQ(bytes[255], 1);
    EXPECT_EQ(Int32At(bytes, 256), 1366u);
    EXPECT_EQ(Int32At(bytes, 260), 768u);
    EXPECT_EQ(Int32At(bytes, 264), 10555u);
    EXPECT_EQ(TextAt(bytes, 525), "/tmp/sec list.dat");
    EXPECT_EQ(bytes[653], 7);
    EXPECT_EQ(TextAt(bytes, 654), "http://127.0.0.1/Config/");
    EXPECT_EQ(TextAt(bytes, 755), "http://127.0.0.1/Config/pak.txt");
    for (std::size_t offset : {163u, 195u, 247u, 268u, 269u, 524u, 1011u}) {
        EXPECT_EQ(bytes[offset], 0) << "offset " << offset;
    }
}

TEST(LaunchBlockTest, RoundTripsThroughTheReader) {
    EXPECT_EQ(ReadLaunchBlock(BuildLaunchBlock(SampleFields())), SampleFields());
}

// The rooms are 30 bytes for the server name, 100 for the key, 127 for the security file path and
// 255 for the pak list address.
TEST(LaunchBlockTest, LongTextsAreCutToTheirRoom) {
    TLaunchBlockFields fields;
    fields.ServerName = std::string(40, 'n');
    fields.ServerKey = std::string(120, 'k');
    fields.SecurityFilePath = std::string(200, 's');
    fields.PakListUrl = std::string(300, 'p');
    const TLaunchBlockFields read = ReadLaunchBlock(BuildLaunchBlock(fields));
    EXPECT_EQ(read.ServerName, std::string(30, 'n'));
    EXPECT_EQ(read.ServerKey, std::string(100, 'k'));
    EXPECT_EQ(read.SecurityFilePath, std::string(127, 's'));
    EXPECT_EQ(read.PakListUrl, std::string(255, 'p'));
}

TEST(LaunchBlockTest, CutNeverSplitsADoubleByteCharacter) {
    TLaunchBlockFields fields;
    fields.ServerName = "a";
    for (int i = 0; i < 20; ++i) fields.ServerName += "传";
    const TLaunchBlockBytes bytes = BuildLaunchBlock(fields);
    EXPECT_EQ(bytes[0], 29);  // "a" and 14 characters of two bytes; the 15th would not fit
    // Reading back gives UTF-8, where each 传 is three bytes, so the result is 1 + 14 * 3 = 43
    // bytes.
    EXPECT_EQ(ReadLaunchBlock(bytes).ServerName, fields.ServerName.substr(0, 1 + 14 * 3));
}

// A server named with a character the code page lacks (an emoji, a rare character) can
// still be started: the character goes as "?", as in the account texts.
TEST(LaunchBlockTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    TLaunchBlockFields fields = SampleFields();
    // The four-byte emoji becomes a single '?', while the characters around it keep their GBK
    // bytes.
    fields.ServerName = "龙城\xF0\x9F\x98\x80一区";
    fields.ResourceDir = "\xF0\x9F\x90\x89/";
    TLaunchBlockBytes bytes;
    ASSERT_NO_THROW(bytes = BuildLaunchBlock(fields));
    EXPECT_EQ(TextAt(bytes, 0), "\xC1\xFA\xB3\xC7?\xD2\xBB\xC7\xF8");  // GBK 龙城?一区
    EXPECT_EQ(TextAt(bytes, 196), "?/");
}

struct Corruption {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* error;
};

// Setting byte 266 adds 1 << 16 to the port stored at 264, so 10555 becomes 76091. Bytes 170 and
// 1011 are among the bytes that must stay zero.
TEST(LaunchBlockTest, ReaderNamesEachCorruption) {
    const Corruption cases[] = {
        {"cut tail", [](auto& b) { b.pop_back(); }, "1011 bytes instead of 1012"},
        {"length beyond room", [](auto& b) { b[0] = 31; },
         "length of the server name is 31, beyond its room of 30"},
        {"reserved byte set", [](auto& b) { b[170] = 1; }, "a reserved byte is not zero"},
        {"padding set", [](auto& b) { b[1011] = 1; }, "a reserved byte is not zero"},
        {"port above 16 bits", [](auto& b) { b[266] = 1; }, "listening port above 65535"},
    };
    const TLaunchBlockBytes good = BuildLaunchBlock(SampleFields());
    for (const Corruption& corruption : cases) {
        std::vector<std::uint8_t> bytes(good.begin(), good.end());
        corruption.apply(bytes);
        // Only TLaunchBlockError is caught, so any other exception also fails the test.
        try {
            ReadLaunchBlock(bytes);
            ADD_FAILURE() << corruption.name << ": accepted";
        } catch (const TLaunchBlockError& error) {
            EXPECT_NE(std::string(error.what()).find(corruption.error), std::string::npos)
                << corruption.name << ": " << error.what();
        }
    }
}

// Dropping the first four characters must make decoding throw rather than return wrong fields.
TEST(LaunchBlockTest, CommandLineCarries1360CharactersThatDecipher) {
    const std::string text = LaunchBlockText(BuildLaunchBlock(SampleFields()));
    EXPECT_EQ(text.size(), 1360u);
    EXPECT_EQ(sim::DecodeLaunchBlockText(text, TORVANE_LAUNCH_BLOCK_PASSWORD), SampleFields());
    EXPECT_THROW(sim::DecodeLaunchBlockText(text.substr(4), TORVANE_LAUNCH_BLOCK_PASSWORD),
                 TLaunchBlockError);
}

// The game folder already ends in a separator and is joined directly to the file name. A non-empty
// runner comes first, with the program path as its argument.
TEST(LaunchBlockTest, CommandIsProgramPathThenBlockWithOptionalRunner) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(ClientCommand("/games/my mir/", "Client.dat", "QUJD", ""),
              (Words{"/games/my mir/Client.dat", "QUJD"}));
    EXPECT_EQ(ClientCommand("/games/my mir/", "Client.dat", "QUJD", "wine"),
              (Words{"wine", "/games/my mir/Client.dat", "QUJD"}));
}

}  // namespace
}  // namespace torvane
