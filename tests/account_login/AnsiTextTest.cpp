/*
 * Tests the code-page text helpers. FitAnsi converts UTF-8 text and cuts it to a byte capacity
 * without splitting a two-byte character. The replacing conversions turn characters or bytes the
 * other side cannot hold into '?'. TrimText strips blanks and control characters from both ends.
 */
#include <gtest/gtest.h>

#include "launcher/account/connection/AnsiText.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

const std::string kTwoByteChar = "\xE5\xBC\xA0";  // a Chinese character, two bytes in GBK

std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

TEST(AnsiText, FitsWholeCharactersOnly) {
    const struct {
        const char* name;
        std::string utf8;
        std::size_t capacity;
        std::size_t expectedBytes;
    } cases[] = {
        {"ten two-byte characters fill twenty bytes", Repeat(kTwoByteChar, 10), 20, 20},
        {"twenty two-byte characters are cut to twenty bytes", Repeat(kTwoByteChar, 20), 20, 20},
        {"a character that would be split is left out", Repeat(kTwoByteChar, 7), 13, 12},
        {"a letter then two-byte characters", "a" + Repeat(kTwoByteChar, 6), 10, 9},
        {"plain letters are cut at the byte", "abcdefghijklmnop", 12, 12},
        {"empty", "", 12, 0},
    };
    // Each fitted result must be a prefix of the full conversion. Seven two-byte characters with
    // capacity 13 give 12 bytes, and "a" plus six characters with capacity 10 give 1 + 4 * 2 = 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fitted = FitAnsi(c.utf8, c.capacity);
        EXPECT_EQ(fitted.size(), c.expectedBytes);
        EXPECT_EQ(platform::Utf8ToAnsi(c.utf8).substr(0, fitted.size()), fitted);
    }
}

TEST(AnsiText, ReplacesCharactersTheCodePageLacks) {
    EXPECT_EQ(ToAnsiReplacing("a\xF0\x9F\x98\x80"
                              "b"),
              "a?b");  // an emoji
    EXPECT_EQ(ToAnsiReplacing("a\xFF"
                              "b"),
              "a?b");  // broken UTF-8
    // Each emoji becomes a one-byte '?', so capacity 1 keeps exactly one of them.
    EXPECT_EQ(FitAnsi("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1), "?");
    EXPECT_EQ(ToAnsiReplacing(kTwoByteChar), platform::Utf8ToAnsi(kTwoByteChar));
}

TEST(AnsiText, ReadsBytesTheCodePageLacksAsQuestionMarks) {
    EXPECT_EQ(FromAnsiReplacing(platform::Utf8ToAnsi("ab" + kTwoByteChar)), "ab" + kTwoByteChar);
    EXPECT_EQ(FromAnsiReplacing("a\xFF"), "a?");
    EXPECT_EQ(FromAnsiReplacing("\x81"), "?");  // a lead byte without its second byte
}

TEST(AnsiText, TrimsBlanksAndControlCharacters) {
    // Control bytes 0x01 and 0x1f are trimmed with the blanks, and the inner blank stays.
    EXPECT_EQ(TrimText(" \t\r\n a b \x01\x1f "), "a b");
    EXPECT_EQ(TrimText("   "), "");
    EXPECT_EQ(TrimText(kTwoByteChar + " "), kTwoByteChar);
}

}  // namespace
}  // namespace torvane
