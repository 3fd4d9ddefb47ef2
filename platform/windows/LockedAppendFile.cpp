/*
 * Appends bytes to a file through one Win32 handle kept as an integer, opened so that others may
 * read the file but not write it. Open closes any earlier handle first, so reopening switches
 * files, and Close resets the handle to kNone.
 */
#include "platform/LockedAppendFile.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// Sharing reads but not writes keeps other writers out for as long as the file is open.
bool LockedAppendFile::Open(const std::filesystem::path& file) {
    Close();
    // OPEN_ALWAYS creates a missing file; FILE_APPEND_DATA is the only write right, so every write
    // lands at the end.
    HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

std::int64_t LockedAppendFile::Size() const {
    LARGE_INTEGER size{};
    // -1 stands for a closed file or a failed query.
    if (!IsOpen() || !GetFileSizeEx(Handle(handle_), &size)) return -1;
    return size.QuadPart;
}

bool LockedAppendFile::Write(const void* bytes, std::size_t size) {
    auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so buffers go out in pieces of at most 1 GiB: 3 GiB
        // takes three calls, and after a short write the rest is sent again.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(Handle(handle_), next, chunk, &written, nullptr)) return false;
        next += written;
        size -= written;
    }
    return true;
}

void LockedAppendFile::Close() {
    if (IsOpen()) CloseHandle(Handle(handle_));
    // Reset even when nothing was open.
    handle_ = kNone;
}

}  // namespace platform
