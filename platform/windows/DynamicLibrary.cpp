/*
 * Loads libraries and looks up their exported symbols through the Win32 loader, taking UTF-8 names
 * and handing module handles back as untyped pointers.
 */
#include "platform/DynamicLibrary.h"

#include <windows.h>

#include "platform/CodePage.h"

namespace platform {

void* LoadSharedLibrary(const std::string& nameOrPath) {
    const std::u16string name = Utf8ToUtf16(nameOrPath);
    // Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows; LoadLibraryW returns
    // null on failure.
    return LoadLibraryW(std::wstring(name.begin(), name.end()).c_str());
}

void* FindLibrarySymbol(void* library, const char* name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace platform
