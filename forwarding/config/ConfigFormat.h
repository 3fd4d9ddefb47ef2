// Internal. Layout of the configuration data and of the IP data, shared by
// their readers and by the writer of the operator tool so the two cannot drift.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvex::format {

// Configuration data: Base64 of a blob. At kHeaderOffsetAt lies the offset of
// the header; the header holds where the ciphertext lies and the swap table.
inline constexpr size_t kHeaderOffsetAt = 9;
inline constexpr size_t kCipherOffsetInHeader = 0;
inline constexpr size_t kCipherLengthInHeader = 4;
inline constexpr size_t kUnusedNumbersInHeader = 8;  // five int32, carried only
inline constexpr size_t kShortTextInHeader = 28;     // 16 bytes, carried only
inline constexpr size_t kLongTextInHeader = 44;      // 32 bytes, carried only
inline constexpr size_t kSwapTableInHeader = 76;
inline constexpr size_t kSwapNumbers = 98;  // 49 pairs of byte positions
inline constexpr size_t kHeaderSize = kSwapTableInHeader + 4 * kSwapNumbers;

// IP data, wrapped: int32 n, then n bytes of framed ciphertext. Its plain text:
inline constexpr size_t kIpDataLengthAt = 0;          // int32: bytes after this field
inline constexpr size_t kIpDataFixedAfterLength = 6;  // u8, u8, int32 carried only
inline constexpr size_t kIpDataEntriesAt = 10;
inline constexpr size_t kIpEntrySize = 16;  // group, (carried), ip, bias
inline constexpr size_t kIpEntryGroupAt = 0;
inline constexpr size_t kIpEntryIpAt = 8;
inline constexpr size_t kIpEntryBiasAt = 12;

// Configuration-server request: int32 6, u8 7, u8 2, int32 InstanceInfoID.
inline constexpr size_t kRequestSize = 10;
inline constexpr uint8_t kRequestType = 7;
inline constexpr uint8_t kRequestSubtype = 2;
inline constexpr size_t kAnswerLimit = 8192;  // the receive buffer of the request

}  // namespace morvex::format
