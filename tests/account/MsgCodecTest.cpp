/*
 * Tests the message codec: header fields and their fixed-length encoding, text encoding that stops
 * at the first zero byte, and block encoding with its size limits. Headers round-trip over edge
 * values and 2000 seeded random ones. Decoding is checked on short, long and invalid input, where
 * it falls back to a zero header or leaves the destination untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "launcher/account/EDcode.h"

namespace torvane {
namespace {

bool AllInAlphabet(std::string_view text) {
    for (char c : text)
        if (c < kFirstCodeChar || c > kLastCodeChar) return false;
    return true;
}

TEST(MakeMsgHeader, TakesIdentBeforeRecog) {
    // The argument order is Ident, then Recog, Param, Tag and Series.
    const TMsgHeader header = MakeMsgHeader(2002, -7, 1, 2, 3);
    EXPECT_EQ(header.Ident, 2002);
    EXPECT_EQ(header.Recog, -7);
    EXPECT_EQ(header.Param, 1);
    EXPECT_EQ(header.Tag, 2);
    EXPECT_EQ(header.Series, 3);
}

TEST(EncodeMsgHeader, AlwaysGivesSixteenCharactersThatRoundTrip) {
    constexpr auto kMaxWord = std::numeric_limits<std::uint16_t>::max();
    // The edge cases are all-zero, every word at its maximum with Recog -1, and Recog at both
    // int32 extremes.
    std::vector<TMsgHeader> headers = {
        MakeMsgHeader(0, 0, 0, 0, 0),
        MakeMsgHeader(kMaxWord, -1, kMaxWord, kMaxWord, kMaxWord),
        MakeMsgHeader(504, std::numeric_limits<std::int32_t>::min(), 0, 0, 0),
        MakeMsgHeader(2010, std::numeric_limits<std::int32_t>::max(), 1, 0, 1),
    };
    // The fixed seed gives the same random headers on every run, so any failure repeats.
    std::mt19937 random(20261212);
    for (int i = 0; i < 2000; ++i) {
        std::array<std::uint16_t, 6> words;
        for (auto& word : words) word = static_cast<std::uint16_t>(random());
        headers.push_back(MakeMsgHeader(words[0], static_cast<std::int32_t>(random()), words[1],
                                        words[2], words[3]));
    }
    for (const TMsgHeader& header : headers) {
        const std::string text = EncodeMsgHeader(header);
        ASSERT_EQ(text.size(), kEncodedHeaderLength);
        ASSERT_TRUE(AllInAlphabet(text)) << text;
        ASSERT_EQ(DecodeMsgHeader(text), header) << text;
    }
}

// Per the cases, only the first kEncodedHeaderLength characters are read and anything after them
// is ignored. A text cut after eight characters fills only the fields those carry. Any bad
// character in the header gives the all-zero header.
TEST(DecodeMsgHeader, HandlesShortLongAndInvalidTexts) {
    const TMsgHeader header = MakeMsgHeader(505, 0x01020304, 0x0506, 0x0708, 0x090A);
    const std::string text = EncodeMsgHeader(header);
    const TMsgHeader zero{};
    // The first eight characters carry Recog, Ident and Param; the rest stay zero.
    const TMsgHeader firstSix = MakeMsgHeader(505, 0x01020304, 0, 0, 0);
    const struct {
        std::string name;
        std::string text;
        TMsgHeader expected;
    } cases[] = {
        {"empty", "", zero},
        {"cut after two groups", text.substr(0, 8), firstSix},
        {"followed by a body", text + "JIpA", header},
        {"followed by junk", text + "\x01\xff", header},
        {"bad character in the header", text.substr(0, 15) + "|", zero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeMsgHeader(c.text), c.expected);
    }
}

TEST(EncodeMsgText, RoundTripsAndCutsAtTheFirstZero) {
    EXPECT_EQ(EncodeMsgText(""), "");
    EXPECT_EQ(DecodeMsgText(""), "");
    const std::string ansi = "acc\tpass\t\xc4\xe3\xba\xc3";  // GBK bytes pass through as they are
    EXPECT_EQ(DecodeMsgText(EncodeMsgText(ansi)), ansi);
    // Bytes after a zero are lost: "ab\0cd" comes back as "ab".
    EXPECT_EQ(DecodeMsgText(EncodeMsgText(std::string("ab\0cd", 5))), "ab");
    // An invalid character makes the whole text decode to empty, not to the valid prefix.
    EXPECT_EQ(DecodeMsgText("JIpA|"), "");
}

// A null pointer, a zero size, or a size at or above kMaxMsgBlockSize all give empty text.
// kMaxMsgBlockSize - 1 is the largest block accepted.
TEST(EncodeMsgBlock, RefusesAbsentEmptyAndOversizedBlocks) {
    const std::vector<std::uint8_t> big(kMaxMsgBlockSize, 0xA5);
    EXPECT_EQ(EncodeMsgBlock(nullptr, 10), "");
    EXPECT_EQ(EncodeMsgBlock(big.data(), 0), "");
    EXPECT_EQ(EncodeMsgBlock(big.data(), kMaxMsgBlockSize), "");
    EXPECT_EQ(EncodeMsgBlock(big.data(), kMaxMsgBlockSize + 1), "");

    const std::string text = EncodeMsgBlock(big.data(), kMaxMsgBlockSize - 1);
    ASSERT_EQ(text.size(), Encoded6BitLength(kMaxMsgBlockSize - 1));
    std::vector<std::uint8_t> back(kMaxMsgBlockSize - 1);
    DecodeMsgBlock(text, back.data(), back.size());
    EXPECT_EQ(back, std::vector<std::uint8_t>(big.begin(), big.end() - 1));
}

// The "#####" sentinel shows which bytes are written. Failed decodes write none, short ones zero
// the rest, and long ones stop at the given five bytes.
TEST(DecodeMsgBlock, FillsExactlyTheGivenSize) {
    const std::string abc = EncodeMsgText("abc");
    const struct {
        std::string name;
        std::string text;
        std::string expected;  // all five bytes of the destination afterwards
    } cases[] = {
        {"empty text leaves it unchanged", "", "#####"},
        {"invalid text leaves it unchanged", abc + ";", "#####"},
        {"short text zero-fills the rest", abc, std::string("abc\0\0", 5)},
        {"long text is cut", EncodeMsgText("abcdefgh"), "abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer = "#####";
        DecodeMsgBlock(c.text, buffer.data(), 5);
        EXPECT_EQ(buffer, c.expected);
    }
}

}  // namespace
}  // namespace torvane
