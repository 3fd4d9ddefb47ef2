/*
 * Replaces a file's whole content atomically. The bytes go to a uniquely named file in the same
 * folder and are flushed to disk, and that file is then moved over the target, so readers see
 * either the old or the new content. Creating the temporary, writing, flushing, closing and moving
 * run in that order. Every failure after the temporary exists deletes it before throwing a
 * system_error that carries an errno value and the system's message.
 */
#include "platform/process/AtomicFile.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/windows/WindowsError.h"

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, DWORD error) {
    throw std::system_error(detail::ErrnoFromWindowsError(error), std::generic_category(),
                            what + " " + path.string() + ": " + detail::WindowsErrorText(error));
}

// A new file beside `path` that nobody else has opened: its name is made unique by the
// system's temporary-name scheme, and it is opened exclusively.
HANDLE CreateBeside(const std::filesystem::path& path, std::filesystem::path& temporary) {
    // A bare file name has no parent, so the current folder is used, keeping the temporary beside
    // the target.
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(L".") : path.parent_path();
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(folder.c_str(), L"rep", 0, name) == 0) {
        Fail("cannot create a file beside", path, GetLastError());
    }
    temporary = name;
    // GetTempFileNameW has already created the empty file, so TRUNCATE_EXISTING opens that same
    // file. Share mode 0 keeps anyone else from opening it meanwhile.
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(name);
        Fail("cannot open", temporary, error);
    }
    return file;
}

void WriteAll(HANDLE file, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so at most 1 GiB goes per call. A short write resumes
        // from the bytes actually written.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            Fail("cannot write", path, GetLastError());
        }
        bytes = bytes.subspan(written);
    }
}

}  // namespace

// Windows keeps one permission of `mode`: a file without write bits is made read-only.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode) {
    std::filesystem::path temporary;
    HANDLE file = CreateBeside(path, temporary);
    try {
        WriteAll(file, bytes, temporary);
        if (!FlushFileBuffers(file)) Fail("cannot flush", temporary, GetLastError());
    } catch (...) {
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        throw;
    }
    if (!CloseHandle(file)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        Fail("cannot close", temporary, error);
    }
    // Read-only is set only after the handle is closed, so writing was never refused. Mode 0444
    // gives read-only; 0644 does not.
    if ((mode & 0222) == 0) SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY);
    if (!MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // The read-only attribute is cleared so that the delete can remove the temporary.
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
        Fail("cannot replace", path, error);
    }
}

}  // namespace platform
