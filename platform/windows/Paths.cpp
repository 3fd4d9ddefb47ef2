/*
 * Finds the paths the program works with on Windows: its own executable, the user's temporary and
 * settings folders, and new temporary file names. Failed Win32 calls become runtime_error through
 * WindowsFailure, which adds the system's text.
 */
#include "platform/Paths.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/windows/WindowsError.h"

namespace platform {

namespace fs = std::filesystem;

fs::path ExecutablePath() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) throw WindowsFailure("cannot read the executable's name");
        // A full buffer means the name was cut, because GetModuleFileNameW then returns the buffer
        // size, so 260 grows to 520 and the call repeats.
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

fs::path ExecutableDir() {
    return ExecutablePath().parent_path();
}

// The user's temporary folder as Windows names it (TMP, TEMP, USERPROFILE, the Windows
// folder), without the trailing delimiter.
fs::path UserTempDir() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    // When the buffer is too small the call returns the size it needs, terminator included, so any
    // length above 261 did not fit.
    if (length == 0 || length > MAX_PATH + 1) {
        throw WindowsFailure("cannot read the temporary folder's name");
    }
    // The loop after it keeps at least three characters, so a root such as "C:\" keeps its
    // backslash.
    std::wstring dir(buffer, length);
    while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    return dir;
}

fs::path UserSettingsDir() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || !fs::path(appData).is_absolute()) {
        throw std::runtime_error("no settings folder: APPDATA is not set");
    }
    const fs::path dir = fs::path(appData) / L"torvane";
    std::error_code error;
    // A failure here is ignored; the folder check below decides.
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir)) throw std::runtime_error(dir.string() + " is not a folder");
    return dir;
}

fs::path UniqueTempFileName(std::string_view prefix) {
    if (prefix.find_first_of("/\\") != std::string_view::npos) {
        throw std::invalid_argument("temporary name prefix must not hold '/' or '\\': " +
                                    std::string(prefix));
    }
    const fs::path dir = UserTempDir();
    wchar_t name[MAX_PATH];
    // With 0 as the unique number the call creates an empty file under a new name and returns that
    // name; Windows uses at most three characters of the prefix.
    if (GetTempFileNameW(dir.c_str(), fs::path(std::string(prefix)).c_str(), 0, name) == 0) {
        throw WindowsFailure("cannot create temporary file in " + dir.string());
    }
    return name;
}

}  // namespace platform
