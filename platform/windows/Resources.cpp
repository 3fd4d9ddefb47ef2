#include "platform/Resources.h"

#include <windows.h>

#include <cctype>
#include <string>

// windows.h names FindResource as a macro for FindResourceW; ours is a function of its own.
#undef FindResource

namespace platform {

namespace {

// The module that holds this code: the executable, or the DLL the platform layer is linked into,
// whose own resources are the ones meant.
HMODULE OwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

}  // namespace

// Resources are RCDATA entries of the module's resource section (compiled by windres from the
// generated script); Windows compares their names without case.
std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name) {
    if (name.empty() || name.size() > 255) return std::nullopt;
    std::wstring wide;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        wide += static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
    }
    HMODULE module = OwnModule();
    HRSRC found = FindResourceW(module, wide.c_str(), RT_RCDATA);
    if (found == nullptr) return std::nullopt;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (bytes == nullptr) {
        static const std::uint8_t kNothing = 0;
        return std::span<const std::uint8_t>(&kNothing, 0);
    }
    return std::span<const std::uint8_t>(bytes, size);
}

}  // namespace platform
