/*
 * Tests the stream cipher: output is the plaintext length plus an 8-byte IV, and it round trips
 * through both the byte and the iostream forms. The body after the IV is checked against OpenSSL's
 * Blowfish-CBC under the key from DeriveBlowfishKey, with ciphertext stealing for a partial last
 * block and a keystream for inputs under one block. Other tests check that two encryptions of the
 * same text differ and that a wrong password does not give the text back. They also check that
 * short ciphertext is refused and the Base64 length of EncryptLaunchBlock output.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <random>
#include <sstream>

#include "launcher/core/uEDCode.h"

namespace torvane {
namespace {

constexpr std::string_view kPassword = "5E0C1F32-8A7B-4F0D-9C7E-2B8F1A3D4C5E";

// Seeding with the length gives each length its own repeatable bytes, so a failing case reproduces
// with the same input.
std::vector<std::uint8_t> PatternBytes(std::size_t length) {
    std::mt19937 generator(static_cast<unsigned>(length));
    std::vector<std::uint8_t> bytes(length);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

// Reference: OpenSSL's own Blowfish-CBC on whole blocks, from its legacy provider.
std::vector<std::uint8_t> ReferenceCbc(std::span<const std::uint8_t> plain,
                                       const std::uint8_t* iv) {
    // Static, so the library context, provider and cipher are set up once for the whole run rather
    // than on each call.
    static OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
    static EVP_CIPHER* cbc = EVP_CIPHER_fetch(context, "BF-CBC", nullptr);
    EXPECT_TRUE(legacy && cbc);
    const TBlowfishKey key = DeriveBlowfishKey(kPassword);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The first init passes no key so that the key length can be set to the key's size before the
    // second init supplies the key itself.
    EVP_EncryptInit_ex2(ctx, cbc, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size()));
    // Padding is off because callers pass whole blocks only, so the output is exactly as long as
    // the input.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptInit_ex2(ctx, nullptr, key.data(), iv, nullptr);
    std::vector<std::uint8_t> cipher(plain.size());
    int written = 0;
    EXPECT_EQ(EVP_EncryptUpdate(ctx, cipher.data(), &written, plain.data(),
                                static_cast<int>(plain.size())),
              1);
    EVP_CIPHER_CTX_free(ctx);
    return cipher;
}

// What the documented layout says the body after the IV must be.
std::vector<std::uint8_t> ExpectedBody(std::span<const std::uint8_t> plain,
                                       const std::uint8_t* iv) {
    // Under 8 bytes, the body is the plaintext XORed with one block: the IV encrypted under a zero
    // IV, used as a keystream. For example, 7 bytes use the first 7 bytes of that block.
    const std::size_t tail = plain.size() % 8;
    if (plain.size() < 8) {
        constexpr std::uint8_t kZero[8] = {};
        std::vector<std::uint8_t> stream = ReferenceCbc({iv, 8}, kZero);
        for (std::size_t i = 0; i < plain.size(); ++i) stream[i] ^= plain[i];
        stream.resize(plain.size());
        return stream;
    }
    // Otherwise the input is padded with zeros to whole blocks and run through plain CBC; 17 bytes
    // have a tail of 1 and are padded to 24.
    std::vector<std::uint8_t> padded(plain.begin(), plain.end());
    padded.resize(plain.size() + (tail ? 8 - tail : 0), 0);
    std::vector<std::uint8_t> body = ReferenceCbc(padded, iv);
    if (tail == 0) return body;
    // The last cipher block moves to just after the first `tail` bytes of the block before it,
    // then the result is cut to the plaintext length. For 17 bytes, cut is 24 - 16 + 1 = 9, bytes
    // 16..23 move to 9..16, and 17 bytes remain.
    const std::size_t cut = padded.size() - 16 + tail;  // the stolen block keeps `tail` bytes
    std::memmove(body.data() + cut, body.data() + padded.size() - 8, 8);
    body.resize(plain.size());
    return body;
}

class CipherLengthTest : public testing::TestWithParam<std::size_t> {};

TEST_P(CipherLengthTest, CiphertextIsEightBytesLongerAndRoundTrips) {
    const auto plain = PatternBytes(GetParam());
    const auto cipher = EncryptStreamWith(plain, kPassword);
    ASSERT_EQ(cipher.size(), plain.size() + 8);
    EXPECT_EQ(DecryptStreamWith(cipher, kPassword), plain);
}

TEST_P(CipherLengthTest, BodyFollowsBlowfishCbcWithCiphertextStealing) {
    const auto plain = PatternBytes(GetParam());
    const auto cipher = EncryptStreamWith(plain, kPassword);
    // The first 8 bytes of the ciphertext are the IV, which is why ExpectedBody is given
    // cipher.data() as its IV.
    const std::vector<std::uint8_t> body(cipher.begin() + 8, cipher.end());
    EXPECT_EQ(body, ExpectedBody(plain, cipher.data()));
}

TEST_P(CipherLengthTest, IostreamFormsRoundTrip) {
    const auto plain = PatternBytes(GetParam());
    std::stringstream plainStream(std::string(plain.begin(), plain.end()));
    std::stringstream cipherStream, resultStream;
    EncryptStreamWith(plainStream, cipherStream, kPassword);
    EXPECT_EQ(cipherStream.str().size(), plain.size() + 8);
    DecryptStreamWith(cipherStream, resultStream, kPassword);
    EXPECT_EQ(resultStream.str(), std::string(plain.begin(), plain.end()));
}

// The lengths cover empty input, input under one block, exact blocks, one byte either side of
// block boundaries, and a large input past 65536 bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, CipherLengthTest,
                         testing::Values(0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 1000, 65536 + 5));

TEST(CipherTest, FreshInitialisationVectorEachTime) {
    const auto plain = PatternBytes(40);
    EXPECT_NE(EncryptStreamWith(plain, kPassword), EncryptStreamWith(plain, kPassword));
}

TEST(CipherTest, WrongPasswordDoesNotGiveThePlaintext) {
    const auto plain = PatternBytes(40);
    EXPECT_NE(DecryptStreamWith(EncryptStreamWith(plain, kPassword), "another password"), plain);
}

TEST(CipherTest, CiphertextShorterThanItsIvIsRefused) {
    // Any input shorter than 8 bytes, including empty, cannot hold the IV and must throw
    // TCipherError instead of returning.
    for (std::size_t length = 0; length < 8; ++length) {
        const std::vector<std::uint8_t> cipher(length, 0x41);
        EXPECT_THROW(DecryptStreamWith(cipher, kPassword), TCipherError) << length;
    }
}

TEST(CipherTest, KeyIsTheSha256OfThePasswordText) {
    const TBlowfishKey key = DeriveBlowfishKey("abc");
    const TBlowfishKey expected{0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    EXPECT_EQ(key, expected);
}

// 1012 bytes encrypt to 1020 with the IV, and Base64 of 1020 bytes is 1020 / 3 * 4 = 1360
// characters with no padding.
TEST(CipherTest, EncryptBufferToBase64HasTheStatedLength) {
    const auto plain = PatternBytes(1012);
    const std::string text = EncryptLaunchBlock(plain.data(), plain.size());
    EXPECT_EQ(text.size(), 1360u);
    EXPECT_EQ(DecodeBase64(text).size(), 1020u);
}

}  // namespace
}  // namespace torvane
