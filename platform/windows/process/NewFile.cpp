/*
 * Writes a new file at chosen offsets through a handle held for the object's lifetime. The
 * constructor creates or truncates the file, WriteAt places bytes at given positions, and Close
 * releases the handle and applies the read-only bit. The destructor closes the handle only if
 * Close has not already released it.
 */
#include "platform/process/NewFile.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "platform/windows/WindowsError.h"

namespace platform {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path) {
    const DWORD error = GetLastError();
    throw std::system_error(detail::ErrnoFromWindowsError(error), std::generic_category(),
                            path.string() + ": " + detail::WindowsErrorText(error));
}

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// A link standing at the name is opened as itself and refused, never followed.
NewFile::NewFile(const std::filesystem::path& path, mode_t mode)
    : path_(path), mode_(mode), handle_(-1) {
    // CREATE_ALWAYS truncates an existing file. Others may open it for reading meanwhile, but not
    // for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail(path_);
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

NewFile::~NewFile() {
    if (handle_ != -1) CloseHandle(Handle(handle_));
}

void NewFile::WriteAt(std::uint64_t offset, const void* bytes, std::size_t size) {
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        OVERLAPPED at{};
        // The 64-bit offset is split into the OVERLAPPED halves. For example, offset 0x100000005
        // gives OffsetHigh 1 and Offset 5.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (!WriteFile(Handle(handle_), next, chunk, &written, &at) || written == 0) Fail(path_);
        next += written;
        offset += written;
        size -= written;
    }
}

void NewFile::Close() {
    HANDLE file = Handle(handle_);
    // The handle is cleared before closing, so the destructor never closes it a second time, even
    // after a failed close.
    handle_ = -1;
    if (!CloseHandle(file)) Fail(path_);
    if ((mode_ & 0222) == 0) SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
}

}  // namespace platform
