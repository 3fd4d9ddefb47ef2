// Public. Text conversion between UTF-8, UTF-16 and the system ANSI code page.
//
// The ANSI code page is a process-wide setting holding an iconv encoding name
// ("GBK" unless changed). All functions are safe to call from any thread;
// SetAnsiCodePage is meant for start-up.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Raised for input that is not valid in its encoding, for characters the target
// encoding cannot represent, and for an unknown code page name.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ConversionError when iconv does not know the name (nothing changes then).
void SetAnsiCodePage(std::string iconvName);
std::string AnsiCodePage();

std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view utf16);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Appends utf8 to out as UTF-16, putting U+FFFD in place of each invalid
// sequence instead of raising. For callers that must never fail on text,
// such as the log.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);

}  // namespace platform
