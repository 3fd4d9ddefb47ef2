/*
 * Keeps the carried libraries beside the executable in step with their embedded resources and
 * probes whether they load. WriteResourceToFile compares the file byte for byte first and writes
 * only when it differs. ProbeOrReleaseModule picks the file beside the executable or the loader's
 * search, depending on whether that file exists.
 */
#include "launcher/app/ModuleRelease.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <span>

#include "platform/Resources.h"
#include "platform/chores/LibraryProbe.h"
#include "platform/process/AtomicFile.h"

namespace torvane {
namespace {

bool HoldsBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::error_code error;
    // Sizes are compared first, so a file of different length is rejected without being read; a
    // missing file sets the error and counts as different.
    if (std::filesystem::file_size(file, error) != bytes.size() || error) return false;
    std::ifstream in(file, std::ios::binary);
    // Bytes are compared as unsigned, since char may be signed: a byte 0xFF read as -1 still
    // equals 255 after the cast.
    return std::equal(bytes.begin(), bytes.end(), std::istreambuf_iterator<char>(in),
                      std::istreambuf_iterator<char>(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

}  // namespace

bool WriteResourceToFile(std::string_view resourceName, const std::filesystem::path& file) {
    auto bytes = platform::FindResource(resourceName);
    if (!bytes) return false;
    if (HoldsBytes(file, *bytes)) return true;
    try {
        // Mode 0755 leaves the written library readable and executable.
        platform::WriteFileAtomically(file, *bytes, 0755);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ProbeOrReleaseModule(std::string_view fileName, std::string_view resourceName,
                          const std::filesystem::path& folder) {
    const std::filesystem::path beside = folder / fileName;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) {
        WriteResourceToFile(resourceName, beside);
        return platform::LibraryLoads(beside.string());
    }
    // The resource is written only after the bare-name probe failed, and the result stays false
    // even when the write succeeds, so that file is probed by path only on a later call.
    if (platform::LibraryLoads(std::string(fileName))) return true;
    WriteResourceToFile(resourceName, beside);
    return false;
}

}  // namespace torvane
