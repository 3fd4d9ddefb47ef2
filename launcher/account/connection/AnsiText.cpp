/*
 * Converts between UTF-8 and the platform's ANSI code page without failing. The whole text is
 * converted at once first; if that throws, it is redone one character at a time, with '?' for each
 * character that cannot be converted. FitAnsi uses the same per-character path to cut text at a
 * byte capacity without splitting a character.
 */
#include "launcher/account/connection/AnsiText.h"

#include <algorithm>

#include "platform/CodePage.h"

namespace torvane {
namespace {

// Bytes of the UTF-8 sequence that starts with lead; 1 for a byte that starts none.
std::size_t Utf8SequenceLength(unsigned char lead) {
    // Lead bytes 0xF5 to 0xFF, 0xC0, 0xC1 and continuation bytes are taken as one-byte characters,
    // so a stray byte is converted on its own.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

std::string CharToAnsi(std::string_view utf8Char) {
    try {
        return platform::Utf8ToAnsi(utf8Char);
    } catch (const platform::ConversionError&) {
        return "?";
    }
}

// Calls emit with the ANSI form of each character of utf8 until it returns false.
template <class Emit>
void ForEachAnsiChar(std::string_view utf8, Emit emit) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // The length is clamped so a sequence cut off at the end of the text stays inside it; a
        // lone 0xE2 as the last byte is taken as one byte.
        std::size_t length =
            std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
        if (!emit(CharToAnsi(utf8.substr(pos, length)))) return;
        pos += length;
    }
}

}  // namespace

std::string_view TrimText(std::string_view text) {
    // Every byte up to the space counts as blank, control characters included; bytes of 0x80 and
    // above never do.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string ToAnsiReplacing(std::string_view utf8) {
    try {
        return platform::Utf8ToAnsi(utf8);
    } catch (const platform::ConversionError&) {
        std::string ansi;
        ForEachAnsiChar(utf8, [&](const std::string& c) {
            ansi += c;
            return true;
        });
        return ansi;
    }
}

// Stops at the first character that does not fit, so a two-byte character is never split: with
// capacity 32 and 31 bytes used, a two-byte character ends the text at 31 bytes.
std::string FitAnsi(std::string_view utf8, std::size_t capacity) {
    std::string ansi;
    ForEachAnsiChar(utf8, [&](const std::string& c) {
        if (ansi.size() + c.size() > capacity) return false;
        ansi += c;
        return true;
    });
    return ansi;
}

std::string FromAnsiReplacing(std::string_view ansi) {
    try {
        return platform::AnsiToUtf8(ansi);
    } catch (const platform::ConversionError&) {
        // Code pages of the launcher use characters of one or two bytes.
        std::string utf8;
        std::size_t pos = 0;
        while (pos < ansi.size()) {
            std::size_t length = 1;
            // Tries one byte, then two. A byte that converts neither way, or a lone byte at the
            // end, becomes '?', and only that byte is skipped.
            for (; length <= 2 && pos + length <= ansi.size(); ++length) {
                try {
                    utf8 += platform::AnsiToUtf8(ansi.substr(pos, length));
                    break;
                } catch (const platform::ConversionError&) {
                }
            }
            if (length > 2 || pos + length > ansi.size()) {
                utf8 += '?';
                length = 1;
            }
            pos += length;
        }
        return utf8;
    }
}

}  // namespace torvane
