// Public. A file one writer appends to while holding it exclusively; readers are not hindered.
// One object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class LockedAppendFile {
public:
    LockedAppendFile() = default;
    ~LockedAppendFile() { Close(); }
    LockedAppendFile(const LockedAppendFile&) = delete;
    LockedAppendFile& operator=(const LockedAppendFile&) = delete;

    // Opens `file` for appending, creating it when missing, not inherited by child processes.
    // Fails when it cannot be opened or another writer holds it.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return handle_ != kNone; }
    // The file's size now, -1 when it cannot be read.
    std::int64_t Size() const;
    // Writes all bytes at the end of the file.
    bool Write(const void* bytes, std::size_t size);
    void Close();

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;  // a descriptor or a file handle
};

}  // namespace platform
