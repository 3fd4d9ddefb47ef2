/*
 * Reads the user's shell folders from the registry and places shortcuts in a desktop folder.
 * CreateDesktopShortcut builds an IShellLinkW inside a ComScope and saves it through IPersistFile,
 * and each COM call goes through Check, which throws a runtime_error naming the step and the
 * HRESULT.
 */
#include "platform/chores/Desktop.h"

// The shell's headers build on windows.h.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/windows/chores/Com.h"
#include "platform/windows/chores/WideText.h"

namespace platform {
namespace {

using detail::ComPointer;
using detail::ComScope;
using detail::Wide;

void Check(HRESULT result, const char* what) {
    if (SUCCEEDED(result)) return;
    char code[16];
    // The HRESULT is printed as 0x and eight upper-case hex digits.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(std::string("desktop shortcut: ") + what + " failed (" + code + ")");
}

}  // namespace

// The string value of that name under the user's "Shell Folders" key of Explorer.
std::filesystem::path GetShellFolder(std::string_view name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        // An empty path stands for any failure: a missing key, a missing value or a value of
        // another type.
        return {};
    }
    wchar_t value[MAX_PATH * 2] = {};
    // One character of the buffer is held back, so the zero-filled array stays terminated even
    // when the stored value has no terminator.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    // REG_EXPAND_SZ values are returned as stored, with their variables not expanded.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    return std::wstring(value);
}

// A shell link in `desktop`, its working folder the target's, its icon the target's first.
void CreateDesktopShortcut(const std::filesystem::path& target, std::string_view name,
                           const std::filesystem::path& desktop) {
    const std::filesystem::path file = desktop / (Wide(name) + L".lnk");
    // An existing shortcut of that name is kept as it is, and no COM work is done.
    if (std::filesystem::exists(file)) return;
    // Declared before the pointers, so they are destroyed, and their interfaces released, before
    // COM is uninitialised.
    ComScope com;
    ComPointer<IShellLinkW> link;
    Check(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                           reinterpret_cast<void**>(link.Out())),
          "creating the shell link");
    Check(link->SetPath(target.c_str()), "setting the path");
    Check(link->SetWorkingDirectory(target.parent_path().c_str()), "setting the folder");
    Check(link->SetDescription(Wide(name).c_str()), "setting the description");
    Check(link->SetIconLocation(target.c_str(), 0), "setting the icon");
    ComPointer<IPersistFile> persist;
    Check(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(persist.Out())),
          "reaching the persist-file interface");
    Check(persist->Save(file.c_str(), FALSE), "saving");
}

}  // namespace platform
