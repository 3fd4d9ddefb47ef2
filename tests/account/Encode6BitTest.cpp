/*
 * Tests the 6-bit text encoding: fixed known encodings, round trips over many byte values and
 * lengths, and the decoder's refusal of characters outside the code alphabet. The helpers Encode
 * and Decode size their buffers from Encoded6BitLength and Decoded6BitLength and check the counts
 * returned against them. Every test therefore also checks that the two length functions agree with
 * what the codec actually writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/account/EDcode.h"

namespace torvane {
namespace {

// The buffer starts filled with 'x', so the check of text[count] proves Encode6Bit wrote the
// terminating '\0' itself.
std::string Encode(const std::vector<std::uint8_t>& bytes) {
    // Exactly the documented room, so the sanitizers see any write beyond it.
    std::vector<char> text(Encoded6BitLength(bytes.size()) + 1, 'x');
    const std::size_t count = Encode6Bit(bytes.data(), bytes.size(), text.data());
    EXPECT_EQ(count, Encoded6BitLength(bytes.size()));
    EXPECT_EQ(text[count], '\0');
    return std::string(text.data(), count);
}

// An empty result from Decode6Bit becomes nullopt. On success the count must fill exactly the room
// Decoded6BitLength gave.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
    std::vector<std::uint8_t> bytes(Decoded6BitLength(text.size()));
    const auto count = Decode6Bit(text.data(), text.size(), bytes.data());
    if (!count) return std::nullopt;
    EXPECT_EQ(*count, bytes.size());
    return bytes;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

bool AllInAlphabet(std::string_view text) {
    for (char c : text)
        if (c < kFirstCodeChar || c > kLastCodeChar) return false;
    return true;
}

// The cases show the length rule: 1, 2 and 3 bytes take 2, 3 and 4 characters. Each encoding is
// also decoded back to its plain bytes.
TEST(Encode6Bit, GivesTheKnownTexts) {
    const struct {
        std::string_view plain, encoded;
    } cases[] = {{"", ""}, {"a", "J="}, {"ab", "JIA"}, {"abc", "JIpA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(Encode(Bytes(c.plain)), c.encoded);
        EXPECT_EQ(Decode(c.encoded), Bytes(c.plain));
    }
}

// Lengths 1 to 7 cover a full three-byte group plus each tail size. The other bytes follow value *
// 37 + i * 101 + 5, so neighbours change with the value. For example, length 2, position 1, value
// 0 gives bytes {5, 0}.
TEST(Encode6Bit, RoundTripsEveryByteValueAtEveryPosition) {
    for (std::size_t length = 1; length <= 7; ++length) {
        for (std::size_t position = 0; position < length; ++position) {
            for (int value = 0; value < 256; ++value) {
                std::vector<std::uint8_t> bytes(length);
                for (std::size_t i = 0; i < length; ++i)
                    bytes[i] = static_cast<std::uint8_t>(value * 37 + i * 101 + 5);
                bytes[position] = static_cast<std::uint8_t>(value);
                const std::string text = Encode(bytes);
                ASSERT_TRUE(AllInAlphabet(text)) << text;
                ASSERT_EQ(Decode(text), bytes)
                    << "length " << length << " position " << position << " value " << value;
            }
        }
    }
}

// A single trailing character holds too few bits for a byte. It adds nothing, whether it stands
// alone or follows a full group.
TEST(Decode6Bit, IgnoresALoneLastCharacter) {
    EXPECT_EQ(Decode("J"), std::vector<std::uint8_t>{});
    EXPECT_EQ(Decode("JIpAJ"), Bytes("abc"));
}

TEST(Decode6Bit, RefusesCharactersOutsideTheAlphabet) {
    // Each bad character is tried in every position of a full group and of each tail size.
    const char badChars[] = {';', '|', '\0', '\x7f', '\x80', '\xff', '#', '!'};
    // Full groups and tails of one, two and three characters, each built from the known encodings
    // above.
    const std::string_view valid[] = {"J", "J=", "JIA", "JIpA", "JIpAJ", "JIpAJ=", "JIpAJIA"};
    for (char bad : badChars) {
        for (std::string_view text : valid) {
            for (std::size_t position = 0; position < text.size(); ++position) {
                std::string hostile(text);
                hostile[position] = bad;
                SCOPED_TRACE(testing::Message()
                             << int(bad) << " at " << position << " of " << text);
                EXPECT_EQ(Decode(hostile), std::nullopt);
            }
        }
    }
}

// Texts made only of '<' or only of '{' must decode, so both characters lie inside the alphabet.
TEST(Decode6Bit, AcceptsBothEndsOfTheAlphabet) {
    EXPECT_TRUE(Decode("<<<<"));
    EXPECT_TRUE(Decode("{{{{"));
}

}  // namespace
}  // namespace torvane
