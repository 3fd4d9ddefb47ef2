/*
 * Converts between UTF-8 and UTF-16 without iconv. DecodeUtf8 is shared with the code page
 * conversions and reads one sequence at a time. The UTF-8 to UTF-16 path decodes each non-ASCII
 * sequence and writes one or two units through WriteUtf16. The strict form throws ConversionError
 * naming the byte offset, and the lenient form writes U+FFFD instead. The UTF-16 to UTF-8 path
 * pairs surrogates in DecodeUtf16, encodes through AppendUtf8, and always throws on an unpaired
 * surrogate.
 */
#include "platform/Utf.h"

#include <cstdint>
#include <string>

#include "platform/CodePage.h"

namespace platform {
namespace detail {

namespace {

using detail::kInvalidCodePoint;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Smallest code point that may use a sequence of the given length (rejects overlong forms).
constexpr char32_t kMinimumForLength[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        // The lead is a stray continuation byte (0x80–0xBF) or one of 0xF8–0xFF, which starts no
        // sequence.
        ++pos;
        return kInvalidCodePoint;
    }
    // Truncation: for example, lead 0xE2 with only one byte after it leaves 2 bytes, fewer than
    // the 3 needed.
    if (text.size() - pos < length) {
        ++pos;
        return kInvalidCodePoint;
    }
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte)) {
            // Advancing only past the lead lets the caller resume at the offending byte, which may
            // start a valid sequence of its own.
            ++pos;
            return kInvalidCodePoint;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF that leads
    // F5–F7 can reach, and surrogates, which UTF-8 may not carry.
    if (value < kMinimumForLength[length] || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return kInvalidCodePoint;
    }
    pos += length;
    return value;
}

}  // namespace detail

namespace {

using detail::kInvalidCodePoint;

// Like DecodeUtf8, for UTF-16; an unpaired surrogate is invalid.
char32_t DecodeUtf16(std::u16string_view text, std::size_t& pos) {
    const char16_t unit = text[pos++];
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    // A low surrogate first, or a high one as the last unit, is unpaired; pos has already moved
    // past it.
    if (unit >= 0xDC00 || pos == text.size()) return kInvalidCodePoint;
    const char16_t low = text[pos];
    if (low < 0xDC00 || low > 0xDFFF) return kInvalidCodePoint;
    ++pos;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
}

// REQUIRES: room for two code units at `next`. Returns the position after the written units.
char16_t* WriteUtf16(char16_t* next, char32_t codePoint) {
    if (codePoint < 0x10000) {
        *next++ = static_cast<char16_t>(codePoint);
    } else {
        // The remaining 20 bits split into ten for the high surrogate and ten for the low one.
        codePoint -= 0x10000;
        *next++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        *next++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
    return next;
}

// Appends utf8 to out as UTF-16; an invalid sequence raises ConversionError when
// `strict`, else becomes U+FFFD. Sized once up front: UTF-8 never has fewer bytes
// than UTF-16 has code units.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8, bool strict) {
    constexpr char32_t kReplacement = 0xFFFD;
    const std::size_t start = out.size();
    // Each step consumes at least as many bytes as it writes units (a 4-byte sequence gives 2, a
    // replacement consumes 1), so `next` never passes the end.
    out.resize(start + utf8.size());
    char16_t* next = out.data() + start;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        // ASCII maps to a single unit unchanged, so decoding is skipped.
        if (byte < 0x80) {
            *next++ = byte;
            ++pos;
            continue;
        }
        const std::size_t sequenceStart = pos;
        char32_t codePoint = detail::DecodeUtf8(utf8, pos);
        if (codePoint == kInvalidCodePoint) {
            if (strict) {
                throw ConversionError("invalid UTF-8 sequence at byte offset " +
                                      std::to_string(sequenceStart));
            }
            codePoint = kReplacement;
        }
        next = WriteUtf16(next, codePoint);
    }
    // Trims the unused tail; `next` stays valid because nothing resizes `out` inside the loop.
    out.resize(static_cast<std::size_t>(next - out.data()));
}

// Input comes from DecodeUtf16, so it is at most U+10FFFF and never a surrogate.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    AppendUtf8AsUtf16(out, utf8, true);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // One unit yields at most 3 bytes, and a pair of units yields 4, so this is always enough.
    out.reserve(utf16.size() * 3);
    for (std::size_t pos = 0; pos < utf16.size();) {
        const std::size_t start = pos;
        const char32_t codePoint = DecodeUtf16(utf16, pos);
        if (codePoint == detail::kInvalidCodePoint) {
            throw ConversionError("unpaired UTF-16 surrogate at code unit offset " +
                                  std::to_string(start));
        }
        AppendUtf8(out, codePoint);
    }
    return out;
}

void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
    AppendUtf8AsUtf16(out, utf8, false);
}

}  // namespace platform
