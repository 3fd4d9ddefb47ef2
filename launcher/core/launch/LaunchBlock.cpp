/*
 * Converts between TLaunchBlockFields and the fixed 1012-byte launch block. BuildLaunchBlock
 * zeroes the whole struct, fits each UTF-8 text into its field as ANSI through PutText and
 * FitAnsi, cuts the server key bytewise through Put, copies the numbers, and copies the struct
 * into a byte array. ReadLaunchBlock does the reverse: it checks the size, insists that reserved
 * and padding bytes are zero, range-checks each length byte in Take, and converts texts back to
 * UTF-8, throwing TLaunchBlockError at the first fault.
 */
#include "launcher/core/launch/LaunchBlock.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "launcher/log/Log.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

// Cuts to N bytes with no regard to characters; only the server key arrives here without FitAnsi.
// N never exceeds 255, so the length fits its byte.
template <std::size_t N>
void Put(TShortText<N>& field, std::string_view ansi) {
    const std::size_t length = std::min(ansi.size(), N);
    field.Length = static_cast<std::uint8_t>(length);
    std::memcpy(field.Text, ansi.data(), length);
}

template <std::size_t N>
std::string Take(const TShortText<N>& field, [[maybe_unused]] std::string_view name) {
    // With N = 255 every length byte fits, so the check is compiled out and name goes unused.
    if constexpr (N < 255) {
        if (field.Length > N) {
            throw TLaunchBlockError("launch block: length of " + std::string(name) + " is " +
                                    std::to_string(field.Length) + ", beyond its room of " +
                                    std::to_string(N));
        }
    }
    return std::string(field.Text, field.Length);
}

std::size_t Utf8SequenceLength(unsigned char lead) {
    // Sequence length from the lead byte, e.g. 0xE4 gives 3; a stray continuation byte (0x80 to
    // 0xBF) counts as 1 and goes to conversion alone.
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The ANSI form of one UTF-8 character; "?" (and `replaced` set) for one the code page
// cannot represent, as the account texts do.
std::string CharToAnsi(std::string_view utf8Char, bool& replaced) {
    try {
        return platform::Utf8ToAnsi(utf8Char);
    } catch (const platform::ConversionError&) {
        replaced = true;
        return "?";
    }
}

// The ANSI form of a UTF-8 text, cut at a character boundary so that it fits `room` bytes: a
// double-byte character is never split, which would leave the client a broken text.
std::string FitAnsi(std::string_view utf8, std::size_t room, bool& replaced) {
    try {
        // Fast path: the whole text converts and fits its room.
        std::string ansi = platform::Utf8ToAnsi(utf8);
        if (ansi.size() <= room) return ansi;
    } catch (const platform::ConversionError&) {
        // Character by character below, with "?" for what the code page lacks.
    }
    // Reached on overflow or a conversion error. With room 30, 29 bytes taken and a two-byte
    // character next, 31 > 30 stops the loop at 29 bytes.
    std::string ansi;
    while (!utf8.empty()) {
        const std::size_t length =
            std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8.front())), utf8.size());
        const std::string piece = CharToAnsi(utf8.substr(0, length), replaced);
        // Stops rather than skipping, so the result is always a prefix of the text.
        if (ansi.size() + piece.size() > room) break;
        ansi += piece;
        utf8.remove_prefix(length);
    }
    return ansi;
}

template <std::size_t N>
void PutText(TShortText<N>& field, std::string_view utf8, std::string_view name) {
    // Shared by all characters of the field, so each field logs at most once.
    bool replaced = false;
    Put(field, FitAnsi(utf8, N, replaced));
    if (replaced) {
        TLogger::AddLog("launch block: the " + std::string(name) + " \"" + std::string(utf8) +
                            "\" holds characters the code page cannot represent; each is sent "
                            "as \"?\"",
                        llWarning);
    }
}

bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void CheckReservedBytes(std::span<const std::uint8_t> bytes, const TLaunchBlock& block) {
    const std::size_t text = offsetof(TLaunchBlock, ReservedText);
    // Reserved1 is 33 bytes; ResourceDir at 196 takes 1 + 50 bytes, so offset + 51 is the padding
    // byte at 247; ReservedText is checked whole, length byte included, 256 bytes; the last byte,
    // 1011, is trailing padding.
    const bool zero = AllZero(bytes.subspan(offsetof(TLaunchBlock, Reserved1), 33)) &&
                      bytes[offsetof(TLaunchBlock, ResourceDir) + 51] == 0 &&
                      block.Reserved2 == 0 && AllZero(bytes.subspan(text, 256)) &&
                      bytes[kLaunchBlockSize - 1] == 0;
    if (!zero) throw TLaunchBlockError("launch block: a reserved byte is not zero");
}

}  // namespace

TLaunchBlockBytes BuildLaunchBlock(const TLaunchBlockFields& fields) {
    TLaunchBlock block;
    // Clears padding and unused text room as well, so every byte not written is zero, as
    // CheckReservedBytes requires.
    std::memset(&block, 0, sizeof block);
    PutText(block.ServerName, fields.ServerName, "server name");
    PutText(block.ServerIP, fields.ServerIP, "server address");
    Put(block.ServerKey, fields.ServerKey);
    PutText(block.ResourceDir, fields.ResourceDir, "resource folder");
    block.ServerPort = fields.ServerPort;
    block.WindowFlag = fields.WindowFlag;
    block.VSync = fields.VSync;
    block.Accel3D = fields.Accel3D;
    block.MiniMode = fields.MiniMode;
    block.ScreenWidth = fields.ScreenWidth;
    block.ScreenHeight = fields.ScreenHeight;
    // The 16-bit port is widened into the 32-bit field.
    block.ListenPort = fields.ListenPort;
    PutText(block.SecurityFilePath, fields.SecurityFilePath, "protected-file list path");
    block.ClientOption = fields.ClientOption;
    PutText(block.ClientConfigUrl, fields.ClientConfigUrl, "client configuration address");
    PutText(block.PakListUrl, fields.PakListUrl, "PAK list address");
    TLaunchBlockBytes bytes;
    std::memcpy(bytes.data(), &block, sizeof block);
    return bytes;
}

TLaunchBlockFields ReadLaunchBlock(std::span<const std::uint8_t> bytes) {
    // Checked first, so that the copy below never reads past the span.
    if (bytes.size() != kLaunchBlockSize) {
        throw TLaunchBlockError("launch block: " + std::to_string(bytes.size()) +
                                " bytes instead of " + std::to_string(kLaunchBlockSize));
    }
    TLaunchBlock block;
    std::memcpy(&block, bytes.data(), sizeof block);
    // Reserved bytes are checked before any field is read.
    CheckReservedBytes(bytes, block);
    TLaunchBlockFields fields;
    // Take throws for a length beyond the field's room before any conversion.
    fields.ServerName = platform::AnsiToUtf8(Take(block.ServerName, "the server name"));
    fields.ServerIP = platform::AnsiToUtf8(Take(block.ServerIP, "the server address"));
    fields.ServerKey = Take(block.ServerKey, "the server key");
    fields.ResourceDir = platform::AnsiToUtf8(Take(block.ResourceDir, "the resource folder"));
    fields.ServerPort = block.ServerPort;
    // Any nonzero flag byte reads as true.
    fields.WindowFlag = block.WindowFlag != 0;
    fields.VSync = block.VSync != 0;
    fields.Accel3D = block.Accel3D != 0;
    fields.MiniMode = block.MiniMode != 0;
    fields.ScreenWidth = block.ScreenWidth;
    fields.ScreenHeight = block.ScreenHeight;
    // The field is 32 bits wide; larger values are rejected rather than cut to 16 bits.
    if (block.ListenPort > 0xFFFF)
        throw TLaunchBlockError("launch block: listening port above 65535");
    fields.ListenPort = static_cast<std::uint16_t>(block.ListenPort);
    fields.SecurityFilePath =
        platform::AnsiToUtf8(Take(block.SecurityFilePath, "the security file path"));
    fields.ClientOption = block.ClientOption;
    fields.ClientConfigUrl =
        platform::AnsiToUtf8(Take(block.ClientConfigUrl, "the client configuration address"));
    fields.PakListUrl = platform::AnsiToUtf8(Take(block.PakListUrl, "the PAK list address"));
    return fields;
}

}  // namespace torvane
