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

// The shell's handler for web addresses (the default browser) opens them.
std::vector<std::string> BrowserCommands() {
    return {};
}

// Without openers the shell's handler opens the address.
bool OpenURL(std::string_view url, const std::vector<std::string>& openers) {
    const std::string web = WebAddress(url);
    if (web.empty()) return false;
    for (const std::string& opener : openers)
        if (StartDetached({opener, web}, false)) return true;
    if (!openers.empty()) return false;
    const std::u16string address = Utf8ToUtf16(web);
    const std::wstring wide(address.begin(), address.end());
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace platform
