/*
 * Whole-file helpers: a write creates the parent folders and then goes through
 * platform::WriteFileAtomically, and a read returns the file's full contents as a string.
 */
#include "launcher/microclient/ReplaceFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/process/AtomicFile.h"

namespace torvane {

void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
    // Folders that already exist are left as they are.
    std::filesystem::create_directories(path.parent_path());
    platform::WriteFileAtomically(path, bytes);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only a hard read error throws here; an empty file gives an empty string.
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

}  // namespace torvane
