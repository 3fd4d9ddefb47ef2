// Public. The launch block handed to the game client on its command line: 1012 bytes, natural
// alignment, little-endian 32-bit integers, texts as one length byte followed by a fixed room
// of ANSI characters. The writer (the launcher) and the reader (the game client)
// share this one layout. Bytes not written are zero.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace torvane {

static_assert(std::endian::native == std::endian::little, "the block is little-endian");

// A length-prefixed text with room for `Capacity` characters.
template <std::size_t Capacity>
struct TShortText {
    std::uint8_t Length;
    char Text[Capacity];
    static constexpr std::size_t kCapacity = Capacity;
};

struct TLaunchBlock {
    TShortText<30> ServerName;
    TShortText<30> ServerIP;
    TShortText<100> ServerKey;
    std::uint8_t Reserved1[33];
    TShortText<50> ResourceDir;  // relative to the game folder, with a trailing delimiter
    std::int32_t ServerPort;
    std::uint8_t WindowFlag;
    std::uint8_t VSync;
    std::uint8_t Accel3D;
    std::uint8_t MiniMode;  // micro-client mode
    std::int32_t ScreenWidth;
    std::int32_t ScreenHeight;
    std::uint32_t ListenPort;  // the micro-client service's port, widened from 16 bits
    std::uint8_t Reserved2;
    TShortText<255> ReservedText;  // always empty
    TShortText<127> SecurityFilePath;
    std::uint8_t ClientOption;
    TShortText<100> ClientConfigUrl;
    TShortText<255> PakListUrl;
};

inline constexpr std::size_t kLaunchBlockSize = 1012;

static_assert(sizeof(TLaunchBlock) == kLaunchBlockSize);
static_assert(offsetof(TLaunchBlock, ServerName) == 0);
static_assert(offsetof(TLaunchBlock, ServerIP) == 31);
static_assert(offsetof(TLaunchBlock, ServerKey) == 62);
static_assert(offsetof(TLaunchBlock, Reserved1) == 163);
static_assert(offsetof(TLaunchBlock, ResourceDir) == 196);
static_assert(offsetof(TLaunchBlock, ServerPort) == 248);  // one padding byte at 247
static_assert(offsetof(TLaunchBlock, WindowFlag) == 252);
static_assert(offsetof(TLaunchBlock, VSync) == 253);
static_assert(offsetof(TLaunchBlock, Accel3D) == 254);
static_assert(offsetof(TLaunchBlock, MiniMode) == 255);
static_assert(offsetof(TLaunchBlock, ScreenWidth) == 256);
static_assert(offsetof(TLaunchBlock, ScreenHeight) == 260);
static_assert(offsetof(TLaunchBlock, ListenPort) == 264);
static_assert(offsetof(TLaunchBlock, Reserved2) == 268);
static_assert(offsetof(TLaunchBlock, ReservedText) == 269);
static_assert(offsetof(TLaunchBlock, SecurityFilePath) == 525);
static_assert(offsetof(TLaunchBlock, ClientOption) == 653);
static_assert(offsetof(TLaunchBlock, ClientConfigUrl) == 654);
static_assert(offsetof(TLaunchBlock, PakListUrl) == 755);  // one padding byte at 1011

// Ciphertext: 8 bytes of IV in front of the enciphered block; Base64 of that on the command line.
inline constexpr std::size_t kLaunchBlockCipherSize = kLaunchBlockSize + 8;
inline constexpr std::size_t kLaunchBlockTextSize = (kLaunchBlockCipherSize + 2) / 3 * 4;
static_assert(kLaunchBlockTextSize == 1360);

}  // namespace torvane
