/*
 * Checks the platform code-page conversions between the ANSI code page, UTF-8 and UTF-16: GBK as
 * the default, round trips of mixed text, exact ConversionError messages for bad input, lenient
 * replacement when appending, and switching the ANSI code page at run time. The ANSI setting is
 * process-wide. SettingChangesTheCodePage puts GBK back at its end, and
 * UnknownCodePageIsRefusedAndSettingKept expects GBK afterwards, so these tests rely on each one
 * restoring it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

namespace {

using platform::ConversionError;

// "中文" in GBK and in UTF-8.
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";
const std::string kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";

// Holds only while no earlier test in the same process has left another code page set.
TEST(CodePage, DefaultsToGbk) {
    EXPECT_EQ(platform::AnsiCodePage(), "GBK");
}

TEST(CodePage, ConvertsGbkBothWays) {
    // ASCII bytes pass through unchanged beside the two-byte GBK characters, so the appended "ab"
    // stays "ab" in both directions.
    EXPECT_EQ(platform::AnsiToUtf8(kGbkChinese + "ab"), kUtf8Chinese + "ab");
    EXPECT_EQ(platform::Utf8ToAnsi(kUtf8Chinese + "ab"), kGbkChinese + "ab");
    EXPECT_EQ(platform::AnsiToUtf16(kGbkChinese), u"中文");
    EXPECT_EQ(platform::Utf16ToAnsi(u"中文x"), kGbkChinese + "x");
    // Empty input must give an empty result, not an error.
    EXPECT_EQ(platform::AnsiToUtf8(""), "");
}

TEST(CodePage, ConvertsBetweenUtf8AndUtf16) {
    // The four characters take one, two, three and four UTF-8 bytes, so every encoded length is
    // covered. The last lies beyond U+FFFF and needs a surrogate pair in UTF-16.
    const std::string utf8 = "a\xC3\xA9" + kUtf8Chinese + "\xF0\x9F\x98\x80";  // aé中文😀
    const std::u16string utf16 = u"a\u00E9中文\U0001F600";
    EXPECT_EQ(platform::Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(platform::Utf16ToUtf8(utf16), utf8);
}

// One failing conversion: a name for the trace, a capture-free lambda (so it fits a plain function
// pointer) that must throw, and the exact what() text expected.
struct BadInput {
    const char* name;
    std::string (*convert)();
    const char* message;
};

// Offsets count bytes for 8-bit input and code units for UTF-16 input. The UTF-8 cases wrap
// Utf8ToUtf16 inside Utf16ToUtf8, so the UTF-8 message has to come from the inner call. In "cut
// UTF-8", offset 2 is where the unfinished sequence starts, after the two ASCII bytes.
const BadInput kBadInputs[] = {
    {"truncated GBK", [] { return platform::AnsiToUtf8("ab\xD6"); },
     "truncated GBK sequence at byte offset 2 (end of text)"},
    {"invalid GBK", [] { return platform::AnsiToUtf8("\x81\x20"); },
     "invalid GBK sequence at byte offset 0"},
    {"invalid UTF-8 for ANSI", [] { return platform::Utf8ToAnsi("a\xFF"); },
     "invalid UTF-8 sequence at byte offset 1"},
    {"unrepresentable", [] { return platform::Utf8ToAnsi("x\xF0\x9F\x98\x80"); },
     "character U+1F600 at byte offset 1 cannot be represented in GBK"},
    {"overlong UTF-8", [] { return platform::Utf16ToUtf8(platform::Utf8ToUtf16("\xC0\xAF")); },
     "invalid UTF-8 sequence at byte offset 0"},
    {"encoded surrogate",
     [] { return platform::Utf16ToUtf8(platform::Utf8ToUtf16("\xED\xA0\x80")); },
     "invalid UTF-8 sequence at byte offset 0"},
    {"cut UTF-8", [] { return platform::Utf16ToUtf8(platform::Utf8ToUtf16("ab\xE4\xB8")); },
     "invalid UTF-8 sequence at byte offset 2"},
    {"lone high surrogate", [] { return platform::Utf16ToUtf8(u"a\xD800"); },
     "unpaired UTF-16 surrogate at code unit offset 1"},
    {"lone low surrogate", [] { return platform::Utf16ToUtf8(u"\xDC00z"); },
     "unpaired UTF-16 surrogate at code unit offset 0"},
};

TEST(CodePage, RejectsBadInputWithClearMessage) {
    for (const BadInput& bad : kBadInputs) {
        SCOPED_TRACE(bad.name);
        try {
            bad.convert();
            // Reached only if convert() returns. An exception of another type escapes the loop and
            // fails the test.
            ADD_FAILURE() << "no error raised";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), bad.message);
        }
    }
}

TEST(CodePage, LenientAppendReplacesInvalidSequences) {
    std::u16string out = u">";
    // Worked result: ">" is kept and "a" is copied. The lone bad byte becomes one U+FFFD and 中文
    // converts. The two trailing bytes that start a sequence but stop short become two U+FFFD, one
    // per byte, instead of throwing.
    platform::AppendUtf8AsUtf16(out, "a\xFF" + kUtf8Chinese + "\xE4\xB8");
    EXPECT_EQ(out, u">a\uFFFD中文\uFFFD\uFFFD");
}

TEST(CodePage, SettingChangesTheCodePage) {
    // The setting is process-wide; the test switches back to GBK at its end so later tests see the
    // default again.
    platform::SetAnsiCodePage("CP1252");
    EXPECT_EQ(platform::AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(platform::Utf8ToAnsi("\xE2\x82\xAC"), "\x80");  // euro sign
    platform::SetAnsiCodePage("GBK");
    EXPECT_EQ(platform::AnsiToUtf8(kGbkChinese), kUtf8Chinese);
}

TEST(CodePage, UnknownCodePageIsRefusedAndSettingKept) {
    // A refused name must leave the previous setting in place, here the GBK restored by the test
    // before.
    EXPECT_THROW(platform::SetAnsiCodePage("NO-SUCH-CODEPAGE"), ConversionError);
    EXPECT_EQ(platform::AnsiCodePage(), "GBK");
}

}  // namespace
