/*
 * Wraps the Blowfish stream cipher in byte, stream, Base64 and text forms. Every path ends in the
 * span forms of EncryptStreamWith and DecryptStreamWith, which size the output from
 * kCipherOverhead and derive the key from the password on each call. The stream forms buffer the
 * whole input first. The text forms add Base64 and a UTF-16LE round trip through the platform
 * code-page helpers. DecodeProtectedText and ProtectText are inverses under the built-in
 * protected-text password.
 */
#include "launcher/core/uEDCode.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "launcher/core/BuiltInPasswords.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

std::vector<std::uint8_t> ReadRest(std::istream& in) {
    std::vector<std::uint8_t> bytes;
    char chunk[64 * 1024];
    // A final short read sets failbit but leaves gcount above zero, so the loop still appends that
    // tail; the next read returns nothing and ends the loop. For 70 000 bytes this reads 65 536,
    // then 4 464, then stops.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // Only badbit marks a real read error; eof and fail are the normal way the loop above ends.
    if (in.bad()) throw std::ios_base::failure("cannot read the cipher input stream");
    return bytes;
}

void WriteAll(std::ostream& out, std::span<const std::uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::ios_base::failure("cannot write the cipher output stream");
}

std::string Utf16LeBytesToUtf8(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) throw TCipherError("deciphered text has an odd number of bytes");
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return platform::Utf16ToUtf8(text);
}

std::vector<std::uint8_t> Utf8ToUtf16LeBytes(std::string_view utf8) {
    const std::u16string text = platform::Utf8ToUtf16(utf8);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncryptStreamWith(std::span<const std::uint8_t> plaintext,
                                            std::string_view password) {
    // The output is allocated at its full size before enciphering, so 5 plaintext bytes give 13
    // ciphertext bytes.
    std::vector<std::uint8_t> ciphertext(plaintext.size() + kCipherOverhead);
    EncipherStream(plaintext, ciphertext, DeriveBlowfishKey(password));
    return ciphertext;
}

std::vector<std::uint8_t> DecryptStreamWith(std::span<const std::uint8_t> ciphertext,
                                            std::string_view password) {
    // An input shorter than the overhead would make the size subtraction below wrap, so it is
    // refused first.
    if (ciphertext.size() < kCipherOverhead)
        throw TCipherError("ciphertext shorter than its 8-byte initialisation vector");
    std::vector<std::uint8_t> plaintext(ciphertext.size() - kCipherOverhead);
    DecipherStream(ciphertext, plaintext, DeriveBlowfishKey(password));
    return plaintext;
}

void EncryptStreamWith(std::istream& plaintext, std::ostream& ciphertext,
                       std::string_view password) {
    WriteAll(ciphertext, EncryptStreamWith(ReadRest(plaintext), password));
}

void DecryptStreamWith(std::istream& ciphertext, std::ostream& plaintext,
                       std::string_view password) {
    WriteAll(plaintext, DecryptStreamWith(ReadRest(ciphertext), password));
}

std::string DecryptTextWith(std::string_view cipherBase64, std::string_view password) {
    return Utf16LeBytesToUtf8(DecryptStreamWith(DecodeBase64(cipherBase64), password));
}

std::string DecodeProtectedText(std::string_view cipherBase64) {
    return DecryptTextWith(cipherBase64, built_in::kProtectedTextPassword);
}

std::string ProtectText(std::string_view utf8Text) {
    const std::vector<std::uint8_t> utf16 = Utf8ToUtf16LeBytes(utf8Text);
    return EncryptBufferToBase64(utf16.data(), utf16.size(), built_in::kProtectedTextPassword);
}

std::string EncryptBufferToBase64(const void* buffer, std::size_t length,
                                  std::string_view password) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    return EncodeBase64(EncryptStreamWith({bytes, length}, password));
}

std::string EncryptLaunchBlock(const void* buffer, std::size_t length) {
    return EncryptBufferToBase64(buffer, length, built_in::kLaunchBlockPassword);
}

}  // namespace torvane
