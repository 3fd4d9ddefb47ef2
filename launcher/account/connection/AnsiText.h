// Public. Turning the player's UTF-8 input into the ANSI bytes of wire records and back,
// without ever failing on a character the code page lacks. Safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torvane {

// Removes leading and trailing blanks and control characters (every byte up to ' ').
std::string_view TrimText(std::string_view text);

// The ANSI bytes of utf8; a character the code page cannot hold (or a broken UTF-8
// sequence) becomes "?", as the system conversion does.
std::string ToAnsiReplacing(std::string_view utf8);

// The ANSI bytes of the longest run of whole leading characters of utf8 that fits in
// capacity bytes: a two-byte character that would be split is left out entirely.
std::string FitAnsi(std::string_view utf8, std::size_t capacity);

// The UTF-8 text of ANSI bytes; a byte sequence the code page does not define becomes "?".
std::string FromAnsiReplacing(std::string_view ansi);

}  // namespace torvane
