/*
 * Converts between bytes and standard padded Base64 text. A compile-time table maps every byte
 * value to its 6-bit value or kNotBase64, and SextetAt throws TBase64Error on any character
 * outside the alphabet. Encoding packs three bytes into a 24-bit group and emits four characters;
 * decoding rebuilds groups four characters at a time and rejects bad padding and nonzero leftover
 * bits.
 */
#include "launcher/core/Base64.h"

#include <array>

namespace torvane {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kNotBase64 = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // Every byte not in the alphabet, '=' included, maps to -1.
    table.fill(kNotBase64);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

std::uint32_t SextetAt(std::string_view text, std::size_t position) {
    const std::int8_t value = kDecodeTable[static_cast<unsigned char>(text[position])];
    if (value == kNotBase64)
        throw TBase64Error("invalid Base64 character at position " + std::to_string(position));
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups; for example 5 bytes reserve (5 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[group >> shift & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return text;
    // For one remaining byte 0x4D the group is 0x4D0000, giving sextets 19 and 16 and the text
    // "TQ==".
    const std::uint32_t group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    text += '=';
    return text;
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) throw TBase64Error("Base64 text length is not a multiple of 4");
    std::size_t padding = 0;
    // Only the last two characters are examined; an '=' anywhere else reaches SextetAt and throws
    // there.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    // For example 8 characters with one '=' reserve 8 / 4 * 3 - 1 = 5 bytes.
    bytes.reserve(text.size() / 4 * 3 - padding);
    const std::size_t dataChars = text.size() - padding;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        std::size_t chars = 0;
        // Stops at dataChars, so padding characters are never looked up in the table.
        for (; chars < 4 && i + chars < dataChars; ++chars)
            group |= SextetAt(text, i + chars) << (18 - 6 * chars);
        if (chars < 2) throw TBase64Error("misplaced Base64 padding");
        // Four data characters give 3 bytes, three give 2, two give 1.
        const std::size_t produced = chars - 1;
        // The bits below the produced bytes must be zero: "TR==" leaves 0x1000 in the low 16 bits
        // and is refused, while "TQ==" passes.
        if ((group & ((1u << (24 - 8 * produced)) - 1)) != 0)
            throw TBase64Error("Base64 text has stray bits before its padding");
        for (std::size_t b = 0; b < produced; ++b)
            bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * b)));
    }
    return bytes;
}

}  // namespace torvane
