#include "platform/Environment.h"

#include <windows.h>

#include <cstdlib>

#include "platform/CodePage.h"

namespace platform {
namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return {utf16.begin(), utf16.end()};
}

}  // namespace

// The C runtime's copy of the environment is what getenv reads (and libraries with it), so it
// is the one changed; the runtime passes the change on to the system's.
std::optional<std::string> GetEnvironment(const std::string& name) {
    const wchar_t* value = _wgetenv(Wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    const std::wstring wide(value);
    return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // "name=" removes the variable.
    const std::wstring assignment = Wide(name) + L"=" + (value ? Wide(*value) : L"");
    _wputenv(assignment.c_str());
}

}  // namespace platform
