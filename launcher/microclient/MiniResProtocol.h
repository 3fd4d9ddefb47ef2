#pragma once
// Public. The records and frames exchanged between a game client and the micro-client
// service: "#", the 284-character 6-bit encoding of one 213-byte record, "!".
// Pure functions and plain records: safe from any thread.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

static_assert(std::endian::native == std::endian::little, "records are little-endian");

enum TMiniResRequestType : std::uint8_t { rtImage = 0, rtFile = 1, rtSound = 2, rtRefreshed = 3 };

inline constexpr std::int32_t MINI_FILE_READY = 10005;
inline constexpr std::int32_t MINI_LIB_REFRESH = 10006;
inline constexpr std::int32_t MINI_LAUNCHER_CLOSE = 10020;

inline constexpr std::size_t kMiniResRecordSize = 213;
inline constexpr std::size_t kMiniResNameCapacity = 200;
// Characters of one encoded record between "#" and "!".
inline constexpr std::size_t kMiniResEncodedSize = 284;

#pragma pack(push, 1)
// A length-prefixed 8-bit text (system ANSI code page) of at most 200 characters.
struct TMiniResName {
    std::uint8_t Length;
    char Text[kMiniResNameCapacity];
};

// Sent by the client.
struct TMiniResRequest {
    std::uint8_t _Type;  // TMiniResRequestType
    std::uint8_t Important;
    TMiniResName FileName;
    std::int32_t Index;
    std::uint16_t FailCount;
    std::uint32_t Data;  // ignored on receipt
};

// Sent by the launcher.
struct TMiniResNotice {
    std::int32_t Ident;
    TMiniResName FileName;
    std::uint8_t Reserved[8];
};
#pragma pack(pop)

static_assert(sizeof(TMiniResName) == 201);
static_assert(sizeof(TMiniResRequest) == kMiniResRecordSize);
static_assert(sizeof(TMiniResNotice) == kMiniResRecordSize);

// Stores ansiText, cut to 200 characters.
void SetMiniResName(TMiniResName& name, std::string_view ansiText);
// The text, with a length byte beyond the capacity read as the capacity.
std::string GetMiniResName(const TMiniResName& name);

TMiniResRequest MakeMiniResRequest(TMiniResRequestType type, std::string_view ansiFileName,
                                   std::int32_t index = 0, bool important = false);
TMiniResNotice MakeMiniResNotice(std::int32_t ident, std::string_view ansiFileName = {});

// "#" + encoding + "!" of one record.
std::string EncodeMiniResFrame(const TMiniResRequest& request);
std::string EncodeMiniResFrame(const TMiniResNotice& notice);

// Decodes one message text (the characters between "#" and "!"). Empty when it is not
// exactly 284 characters of the 6-bit alphabet.
std::optional<TMiniResRequest> DecodeMiniResRequest(std::string_view message);
std::optional<TMiniResNotice> DecodeMiniResNotice(std::string_view message);

}  // namespace torvane
