/*
 * Reports whether a library can be loaded by loading it and unloading it again at once. Any load
 * failure reads as false.
 */
#include "platform/chores/LibraryProbe.h"

#include <windows.h>

#include "platform/CodePage.h"

namespace platform {

bool LibraryLoads(const std::string& nameOrPath) {
    const std::u16string name = Utf8ToUtf16(nameOrPath);
    HMODULE probe = LoadLibraryW(std::wstring(name.begin(), name.end()).c_str());
    if (probe == nullptr) return false;
    FreeLibrary(probe);
    return true;
}

}  // namespace platform
