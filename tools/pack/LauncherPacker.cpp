/*
 * Builds a packed launcher in a fixed order. It reads the unpacked executable and confirms it does
 * not already end in a readable configuration block. It then fills the skin's offset and size into
 * the record and enciphers it. Finally it writes launcher, skin, payload and block back to back
 * through a temporary file that is renamed over the output.
 */
#include "tools/pack/LauncherPacker.h"

#include <fstream>
#include <iterator>
#include <limits>

#include "launcher/core/LauncherConfigBlock.h"

namespace torvane {
namespace {

std::vector<std::uint8_t> ReadLauncher(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw TPackError("cannot open launcher " + path.string());
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    if (file.bad()) throw TPackError("cannot read launcher " + path.string());
    return bytes;
}

// The check is inverted: a TLauncherConfigError means no valid block was found, which is the
// wanted case, and a successful read means the file was already packed.
void RefuseIfPacked(const std::filesystem::path& path) {
    try {
        ReadLauncherConfigFrom(path);
    } catch (const TLauncherConfigError&) {
        return;
    }
    throw TPackError(path.string() +
                     " already carries a configuration block; pack an unpacked launcher build");
}

// Rejects anything above 4,294,967,295 so the narrowing cast cannot wrap.
std::uint32_t FileSpan(std::size_t value, const char* what) {
    if (value > std::numeric_limits<std::uint32_t>::max())
        throw TPackError(std::string(what) + " does not fit the record's 32-bit field");
    return static_cast<std::uint32_t>(value);
}

void Append(std::ofstream& out, std::span<const std::uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteReplacing(const std::filesystem::path& out, const std::filesystem::path& permissionsFrom,
                    const std::vector<std::span<const std::uint8_t>>& pieces) {
    std::filesystem::path temporary = out;
    temporary += ".partial";
    {
        // The scope closes the stream before the permissions change and the rename. A failed open
        // or any failed write leaves the stream failed, so the flush check reports both.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& piece : pieces) Append(file, piece);
        if (!file.flush()) {
            std::filesystem::remove(temporary);
            throw TPackError("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    std::filesystem::permissions(temporary, std::filesystem::status(permissionsFrom).permissions(),
                                 error);
    // The rename is tried only if the permissions were copied, and either failure removes the
    // partial file.
    if (!error) std::filesystem::rename(temporary, out, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw TPackError("cannot write " + out.string() + ": " + error.message());
    }
}

}  // namespace

void PackLauncher(const TPackInput& input, const std::filesystem::path& out) {
    const std::vector<std::uint8_t> launcher = ReadLauncher(input.Launcher);
    RefuseIfPacked(input.Launcher);
    TLauncherConfig config = input.Config;
    // The skin starts right after the launcher: a 1,048,576-byte launcher with 4,000 bytes of skin
    // gives SkinOffset 1048576 and SkinSize 4000, and the payload then starts at byte 1052576.
    config.SkinOffset = FileSpan(launcher.size(), "the launcher's size");
    config.SkinSize = FileSpan(input.Skin.size(), "the skin data's size");
    const TLauncherConfigBlock block = EncipherLauncherConfig(config);
    WriteReplacing(out, input.Launcher, {launcher, input.Skin, input.Payload, block});
}

}  // namespace torvane
