// Internal to platform/windows/chores. UTF-8 texts as the wide strings of the system's calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace platform::detail {

inline std::wstring Wide(std::string_view utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return {utf16.begin(), utf16.end()};
}

inline std::string Narrow(std::wstring_view wide) {
    return Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace platform::detail
