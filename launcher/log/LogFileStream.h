// Internal to launcher/log. One open diary file, owned by the writer thread.
#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/LockedAppendFile.h"

namespace torvane {

class LogFileStream {
public:
    LogFileStream() = default;
    ~LogFileStream() { Close(); }
    LogFileStream(const LogFileStream&) = delete;
    LogFileStream& operator=(const LogFileStream&) = delete;

    // Opens `file` for appending, creating it with the UTF-16LE byte-order mark
    // when it is new or empty. Holds an exclusive lock on it so that no other
    // writer interleaves; fails when another holds that lock. Readers are not hindered.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return file_.IsOpen(); }
    // Writes all bytes at the end of the file.
    bool Write(const void* bytes, std::size_t size);
    void Close();

private:
    platform::LockedAppendFile file_;
};

}  // namespace torvane
