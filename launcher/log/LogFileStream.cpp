/*
 * Wraps a locked append file so that each diary file begins with a byte-order mark.
 */
#include "launcher/log/LogFileStream.h"

namespace torvane {

namespace {

constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};

}  // namespace

bool LogFileStream::Open(const std::filesystem::path& file) {
    if (!file_.Open(file)) return false;
    const std::int64_t size = file_.Size();
    // A negative size or a failed mark write closes the file again, so a failed Open leaves
    // nothing open.
    if (size < 0 || (size == 0 && !Write(kByteOrderMark, sizeof kByteOrderMark))) {
        Close();
        return false;
    }
    return true;
}

bool LogFileStream::Write(const void* bytes, std::size_t size) {
    return file_.Write(bytes, size);
}

void LogFileStream::Close() {
    file_.Close();
}

}  // namespace torvane
