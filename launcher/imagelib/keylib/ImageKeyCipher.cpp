/*
 * Enciphers library buffers in place under keys derived from a password, and seals and checks PAK
 * heads. Each Encipher or Decipher call derives fresh keys with two HMAC-SHA-512 runs. Transform
 * then picks AES-256-XTS for buffers of 16 bytes or more and AES-256-CTR for shorter ones, with
 * the role as the first IV byte. SealPakInfo takes the plain head and computes its check value
 * before enciphering; OpenPakInfo deciphers first, then recomputes the value and compares it.
 */
#include "launcher/imagelib/keylib/ImageKeyCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "launcher/imagelib/keylib/ImageKeySalt.h"

namespace torvane::imagekey {
namespace {

// Key material for one password; ctr and check are the two halves of a single HMAC output.
struct TKeys {
    std::array<std::uint8_t, 64> xts;  // two distinct AES-256 halves
    std::array<std::uint8_t, 32> ctr;
    std::array<std::uint8_t, 32> check;
};

// HMAC-SHA-512(salt, label || password).
std::array<std::uint8_t, 64> Derive(std::string_view label, std::string_view password) {
    // The zero byte separates the label from the password, so each label yields a distinct message
    // for the same password.
    std::string message(label);
    message.push_back('\0');
    message.append(password);
    std::array<std::uint8_t, 64> out{};
    unsigned int length = 0;
    HMAC(EVP_sha512(), kKeySalt.data(), static_cast<int>(kKeySalt.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(),
         &length);
    return out;
}

TKeys DeriveKeys(std::string_view password) {
    TKeys keys{};
    keys.xts = Derive("xts", password);
    const auto other = Derive("ctr+check", password);
    std::memcpy(keys.ctr.data(), other.data(), 32);
    std::memcpy(keys.check.data(), other.data() + 32, 32);
    // OpenSSL refuses an XTS key whose halves are equal, so one bit is flipped in that case; both
    // directions derive the same change.
    if (std::memcmp(keys.xts.data(), keys.xts.data() + 32, 32) == 0) keys.xts[63] ^= 1;
    return keys;
}

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

void Run(const EVP_CIPHER* cipher, const std::uint8_t* key, TRole role, bool encrypt,
         std::uint8_t* buffer, std::size_t length) {
    // Only the role byte varies, so a buffer enciphers the same way for each role and password; no
    // final call is needed because XTS and CTR return as many bytes as they take.
    std::array<std::uint8_t, 16> iv{};
    iv[0] = static_cast<std::uint8_t>(role);
    TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int outLength = 0;
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv.data(), encrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), buffer, &outLength, buffer, static_cast<int>(length)) != 1) {
        throw std::runtime_error("image key cipher failed");
    }
}

void Transform(std::uint8_t* buffer, std::size_t length, std::string_view password, TRole role,
               bool encrypt) {
    if (buffer == nullptr || length == 0) return;
    const TKeys keys = DeriveKeys(password);
    // XTS cannot take fewer than 16 bytes: a 12-byte buffer goes through CTR, a 16-byte one
    // through XTS.
    if (length >= 16) {
        Run(EVP_aes_256_xts(), keys.xts.data(), role, encrypt, buffer, length);
    } else {
        Run(EVP_aes_256_ctr(), keys.ctr.data(), role, encrypt, buffer, length);
    }
}

std::array<std::uint8_t, 32> CheckValue(const std::uint8_t* pakInfo, std::string_view password) {
    const TKeys keys = DeriveKeys(password);
    std::array<std::uint8_t, 32> mac{};
    unsigned int length = 0;
    // The MAC covers the 249 bytes before the check field; only the first 20 of its 32 bytes are
    // stored and compared.
    HMAC(EVP_sha256(), keys.check.data(), static_cast<int>(keys.check.size()), pakInfo,
         kPakInfoSize - kCheckSize, mac.data(), &length);
    return mac;
}

}  // namespace

void Encipher(std::uint8_t* buffer, std::size_t length, std::string_view password, TRole role) {
    Transform(buffer, length, password, role, true);
}

void Decipher(std::uint8_t* buffer, std::size_t length, std::string_view password, TRole role) {
    Transform(buffer, length, password, role, false);
}

void SealPakInfo(std::uint8_t* pakInfo, std::string_view password) {
    const auto mac = CheckValue(pakInfo, password);
    std::memcpy(pakInfo + kPakInfoSize - kCheckSize, mac.data(), kCheckSize);
    Encipher(pakInfo, kPakInfoSize, password, TRole::PakInfo);
}

bool OpenPakInfo(std::uint8_t* pakInfo, std::string_view password) {
    // The buffer stays deciphered whatever the result; CRYPTO_memcmp compares in constant time.
    Decipher(pakInfo, kPakInfoSize, password, TRole::PakInfo);
    const auto mac = CheckValue(pakInfo, password);
    return CRYPTO_memcmp(mac.data(), pakInfo + kPakInfoSize - kCheckSize, kCheckSize) == 0;
}

}  // namespace torvane::imagekey
