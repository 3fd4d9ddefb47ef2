#include "platform/chores/Url.h"

// The shell's header builds on windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

#include "platform/CodePage.h"
#include "platform/chores/Detached.h"

namespace platform {

// Without an opener the shell's handler for web addresses (the default browser) opens it.
bool OpenURL(std::string_view url, std::string_view opener) {
    if (!IsWebAddress(url)) return false;
    if (!opener.empty()) return StartDetached({std::string(opener), std::string(url)}, false);
    const std::u16string address = Utf8ToUtf16(url);
    const std::wstring wide(address.begin(), address.end());
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace platform
