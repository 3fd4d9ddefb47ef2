// Public. A file made anew for writing at given offsets (as an archive's sparse entries need),
// never through a symbolic link standing at its name, and not inherited by child processes.
// One object is used by one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class NewFile {
public:
    // Creates or empties `path`. Throws std::system_error naming the path.
    NewFile(const std::filesystem::path& path, mode_t mode);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Throws std::system_error when not all bytes can be written.
    void WriteAt(std::uint64_t offset, const void* bytes, std::size_t size);
    // Gives the file its mode (Windows keeps only "read-only") and closes it; throws
    // std::system_error when closing fails.
    void Close();

private:
    std::filesystem::path path_;
    mode_t mode_;
    std::intptr_t handle_;  // a descriptor or a file handle; -1 once closed
};

}  // namespace platform
