/*
 * Converts text between UTF-8 or UTF-16 and one process-wide ANSI code page, which starts as the
 * system's ANSI page and can be changed by name. Conversions are strict in both directions. On
 * failure the text is walked one character at a time so that ConversionError can name the
 * offending byte offset or code point. The current page sits in a global behind a mutex and is
 * copied out for each conversion, so a change in the middle of a conversion does not affect it.
 */
#include "platform/CodePage.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/Utf.h"

namespace platform {

namespace {

// name is what AnsiCodePage reports; number is the Windows code page id passed to the conversion
// calls.
struct CodePage {
    std::string name;
    UINT number = 0;
};

// The names the launcher and its tools use on every system, with their Windows numbers; any
// other code page is named "CP<number>".
struct KnownName {
    const char* name;
    UINT number;
};
// GBK and GB2312 share 936, and SystemCodePage takes the first match, so the system page 936 is
// reported as GBK.
constexpr KnownName kKnownNames[] = {
    {"GBK", 936},       {"GB2312", 936}, {"BIG5", 950},         {"SHIFT_JIS", 932},
    {"UTF-8", CP_UTF8}, {"EUC-KR", 949}, {"ISO-8859-1", 28591},
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Nothing when `name` is no code page this system can convert.
std::optional<CodePage> Lookup(const std::string& name) {
    const std::string upper = Upper(name);
    UINT number = 0;
    for (const KnownName& known : kKnownNames) {
        if (upper == known.name) number = known.number;
    }
    // Numeric forms are accepted only when no known name matched: "cp1252" and "windows-1252" both
    // give 1252, "CP" alone gives nothing, and at most five digits keep stoul within UINT.
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        const std::string_view p = prefix;
        if (number == 0 && upper.starts_with(p) && upper.size() > p.size() &&
            upper.find_first_not_of("0123456789", p.size()) == std::string::npos &&
            upper.size() - p.size() <= 5) {
            number = static_cast<UINT>(std::stoul(upper.substr(p.size())));
        }
    }
    if (number == 0 || !IsValidCodePage(number)) return std::nullopt;
    return CodePage{upper, number};
}

CodePage SystemCodePage() {
    const UINT number = GetACP();
    for (const KnownName& known : kKnownNames) {
        if (known.number == number) return {known.name, number};
    }
    return {"CP" + std::to_string(number), number};
}

std::mutex gCodePageMutex;
CodePage gCodePage = SystemCodePage();  // guarded by gCodePageMutex

CodePage Current() {
    std::lock_guard lock(gCodePageMutex);
    return gCodePage;
}

std::string HexCodePoint(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

std::string At(std::size_t offset) {
    return " at byte offset " + std::to_string(offset);
}

// Strict conversion of a piece of ANSI text; false when it holds an invalid sequence.
bool ToWide(UINT codePage, std::string_view ansi, std::wstring& wide) {
    wide.clear();
    if (ansi.empty()) return true;
    const int size = static_cast<int>(ansi.size());
    // The first call passes no buffer and only measures; MB_ERR_INVALID_CHARS makes it fail on a
    // bad sequence instead of substituting.
    const int length =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, ansi.data(), size, wide.data(),
                               length) == length;
}

// Strict conversion to ANSI; false when a character has no form in the code page (no
// best-fit substitutes: "ä" must not quietly become "a").
bool ToAnsi(UINT codePage, std::wstring_view wide, std::string& ansi) {
    ansi.clear();
    if (wide.empty()) return true;
    const bool utf8 = codePage == CP_UTF8;
    // For UTF-8, WideCharToMultiByte accepts only WC_ERR_INVALID_CHARS and requires a null
    // lpUsedDefaultChar, so each kind of target page gets its own flags.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr,
                                           usedDefaultOut);
    // usedDefault set means some character became the page's default character, which counts as
    // unrepresentable.
    if (length <= 0 || usedDefault) return false;
    ansi.resize(static_cast<std::size_t>(length));
    return WideCharToMultiByte(codePage, flags, wide.data(), size, ansi.data(), length, nullptr,
                               usedDefaultOut) == length &&
           !usedDefault;
}

std::wstring Wide(std::u16string_view utf16) {
    // Widening char16_t to wchar_t is exact on Windows, where both are 16-bit UTF-16 units.
    return {utf16.begin(), utf16.end()};
}

// Finds where the ANSI text stops being valid, one character at a time, to name the place.
[[noreturn]] void ThrowInvalidAnsi(const CodePage& codePage, std::string_view ansi) {
    CPINFO info{};
    GetCPInfo(codePage.number, &info);
    std::wstring scratch;
    for (std::size_t pos = 0; pos < ansi.size();) {
        std::size_t length = 1;
        // On a double-byte page a lead byte takes the next byte with it, so for "A" followed by a
        // lone lead byte the error reads "truncated … at byte offset 1 (end of text)".
        if (info.MaxCharSize == 2 && IsDBCSLeadByteEx(codePage.number, ansi[pos])) length = 2;
        if (pos + length > ansi.size()) {
            throw ConversionError("truncated " + codePage.name + " sequence" + At(pos) +
                                  " (end of text)");
        }
        if (!ToWide(codePage.number, ansi.substr(pos, length), scratch)) {
            throw ConversionError("invalid " + codePage.name + " sequence" + At(pos));
        }
        pos += length;
    }
    throw ConversionError("invalid " + codePage.name + " sequence" + At(0));
}

// Names the first character of the UTF-8 text that the code page cannot hold.
[[noreturn]] void ThrowUnrepresentable(const CodePage& codePage, std::string_view utf8) {
    std::string scratch;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        // The loop relies on DecodeUtf8 to advance pos past one code point, so each character is
        // converted alone and the first one that fails gives its code point and offset.
        const char32_t codePoint = detail::DecodeUtf8(utf8, pos);
        const std::wstring one = Wide(Utf8ToUtf16(utf8.substr(start, pos - start)));
        if (!ToAnsi(codePage.number, one, scratch)) {
            throw ConversionError("character " + HexCodePoint(codePoint) + At(start) +
                                  " cannot be represented in " + codePage.name);
        }
    }
    // Reached only when every character converts alone although the whole text failed.
    throw ConversionError("text cannot be represented in " + codePage.name);
}

std::string WideToAnsiOrThrow(const CodePage& codePage, std::wstring_view wide,
                              std::string_view utf8) {
    std::string ansi;
    // `wide` is what gets converted; `utf8` is used only to locate the error.
    if (!ToAnsi(codePage.number, wide, ansi)) ThrowUnrepresentable(codePage, utf8);
    return ansi;
}

std::u16string AnsiToUtf16With(const CodePage& codePage, std::string_view ansi) {
    std::wstring wide;
    if (!ToWide(codePage.number, ansi, wide)) ThrowInvalidAnsi(codePage, ansi);
    return {wide.begin(), wide.end()};
}

}  // namespace

void SetAnsiCodePage(std::string name) {
    const std::optional<CodePage> codePage = Lookup(name);
    // An unknown name throws before the lock is taken, leaving the current page unchanged.
    if (!codePage) throw ConversionError("unknown code page " + name);
    std::lock_guard lock(gCodePageMutex);
    gCodePage = *codePage;
    // The name is kept as the caller gave it, not upper-cased, so AnsiCodePage returns "cp1252"
    // after SetAnsiCodePage("cp1252").
    gCodePage.name = name;
}

std::string AnsiCodePage() {
    return Current().name;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return WideToAnsiOrThrow(Current(), Wide(utf16), utf8);
}

std::string AnsiToUtf8(std::string_view ansi) {
    return Utf16ToUtf8(AnsiToUtf16With(Current(), ansi));
}

std::u16string AnsiToUtf16(std::string_view ansi) {
    return AnsiToUtf16With(Current(), ansi);
}

// Conversions into ANSI need UTF-16 for the conversion and UTF-8 for error messages, so each entry
// point builds the form it lacks.
std::string Utf16ToAnsi(std::u16string_view utf16) {
    const std::string utf8 = Utf16ToUtf8(utf16);
    return WideToAnsiOrThrow(Current(), Wide(utf16), utf8);
}

}  // namespace platform
