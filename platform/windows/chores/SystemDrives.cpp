/*
 * Lists the drive roots worth searching and reads text values from the machine's registry. The
 * system's wide strings become UTF-8 through the shared helpers.
 */
#include "platform/chores/SystemDrives.h"

#include <windows.h>

#include "platform/windows/chores/WideText.h"

namespace platform {

std::vector<std::string> LogicalDriveRoots() {
    std::vector<std::string> roots;
    // Room for 26 roots of four wide characters each (a letter, colon, backslash and terminator),
    // plus the list's closing null.
    wchar_t list[4 * 26 + 1] = {};
    const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(list) - 1), list);
    // A zero length means the call failed. A length at or past the buffer means the list did not
    // fit. Either way no roots are returned.
    if (length == 0 || length >= std::size(list)) return roots;
    for (const wchar_t* root = list; *root != L'\0'; root += wcslen(root) + 1) {
        const UINT type = GetDriveTypeW(root);
        if (type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR && type != DRIVE_CDROM)
            roots.push_back(detail::Narrow(root));
    }
    return roots;
}

std::string ReadMachineRegistryText(std::string_view key, std::string_view value) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, detail::Wide(key).c_str(), 0, KEY_READ, &opened) !=
        ERROR_SUCCESS) {
        return {};
    }
    const std::wstring name = detail::Wide(value);
    DWORD type = 0;
    DWORD size = 0;
    std::wstring text;
    LONG result = RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One character is added beyond the reported size. The new characters are zeroed, so a
        // value stored without a terminator still ends in a zero.
        text.resize(size / sizeof(wchar_t) + 1);
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        result = RegQueryValueExW(opened, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(text.data()), &size);
        // The text ends at its first null within the bytes returned. A failed second read leaves
        // it empty, as do a missing key and a value that is not REG_SZ or REG_EXPAND_SZ.
        text.resize(result == ERROR_SUCCESS ? wcsnlen(text.c_str(), size / sizeof(wchar_t)) : 0);
    }
    RegCloseKey(opened);
    return detail::Narrow(text);
}

}  // namespace platform
