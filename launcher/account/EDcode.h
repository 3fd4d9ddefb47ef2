// Public: the 6-bit text encoding of the login server's messages and its "#"/"!" framing.
// Every function here is pure and safe to call from any thread at once.
//
// Encoded text uses only the 64 characters '<' (60) to '{' (123): n bytes become
// ceil(4n/3) characters. Texts on the wire are ANSI byte strings held in std::string.
//
// Text that is not a valid encoding (a character outside '<'..'{') decodes as if it were
// empty: DecodeMsgHeader gives an all-zero header, DecodeMsgText an empty text, and
// DecodeMsgBlock leaves its buffer unchanged. Decode6Bit reports it as std::nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/account/Grobal2.h"

namespace torvane {

inline constexpr char kFirstCodeChar = '<';
inline constexpr char kLastCodeChar = '{';
inline constexpr std::size_t kEncodedHeaderLength = 16;
// EncodeMsgBlock refuses blocks of this size or more.
inline constexpr std::size_t kMaxMsgBlockSize = 200000;

// Characters Encode6Bit writes for byteCount bytes (without the terminating zero).
constexpr std::size_t Encoded6BitLength(std::size_t byteCount) {
    const std::size_t tail = byteCount % 3;
    return byteCount / 3 * 4 + (tail == 0 ? 0 : tail + 1);
}

// Bytes Decode6Bit writes for charCount valid characters. A single character after the
// last group of four carries no whole byte and decodes to nothing.
constexpr std::size_t Decoded6BitLength(std::size_t charCount) {
    const std::size_t tail = charCount % 4;
    return charCount / 4 * 3 + (tail == 0 ? 0 : tail - 1);
}

// Encodes len bytes of src and writes a terminating zero after them.
// REQUIRES: dst has room for Encoded6BitLength(len) + 1 characters.
// Returns the number of characters written before the zero.
std::size_t Encode6Bit(const void* src, std::size_t len, char* dst);

// Decodes len characters of src.
// REQUIRES: dst has room for Decoded6BitLength(len) bytes.
// Returns the number of bytes written, or std::nullopt when a character lies outside
// '<'..'{' (dst then holds unspecified bytes within that room).
std::optional<std::size_t> Decode6Bit(const char* src, std::size_t len, std::uint8_t* dst);

// Always kEncodedHeaderLength characters.
std::string EncodeMsgHeader(const TMsgHeader& header);
// Decodes the first kEncodedHeaderLength characters; further characters are not looked at.
// Fields a shorter text does not reach are zero; an empty or invalid text gives all zero.
TMsgHeader DecodeMsgHeader(std::string_view text);

// Encodes the bytes of an ANSI text; empty gives empty.
std::string EncodeMsgText(std::string_view text);
// Decodes to an ANSI text cut at its first zero byte; empty or invalid gives empty.
std::string DecodeMsgText(std::string_view text);

// Encodes size bytes; a null buffer, size 0 or size >= kMaxMsgBlockSize gives empty.
std::string EncodeMsgBlock(const void* buffer, std::size_t size);
// Decodes text and copies the first size bytes into buffer; bytes the text does not reach
// are set to zero. An empty or invalid text leaves buffer unchanged.
void DecodeMsgBlock(std::string_view text, void* buffer, std::size_t size);

// Splits the first frame off source, for frames startChar content endChar:
// - data receives the content of the first complete frame, or empty;
// - rest receives what is left to parse later: the text after that frame, or startChar and
//   the incomplete frame's content so far. Text before the first startChar is dropped, and a
//   source without startChar leaves nothing (except a lone startChar, which is kept).
// rest and data may alias the storage source views.
void TakeFrame(std::string_view source, char startChar, char endChar, std::string& rest,
               std::string& data);

}  // namespace torvane
