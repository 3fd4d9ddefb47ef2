#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "forwarding/util/Base64.h"
#include "forwarding/util/ByteOrder.h"
#include "forwarding/util/FramedCipher.h"

namespace morvex {
namespace {

const CipherKey kKey = CipherKey::fromText("0123456789abcdef", "fedcba9876543210");

TEST(MorvexBase64, RoundTripsEveryTailLength) {
    for (size_t size = 0; size < 8; ++size) {
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(0xF0 + i);
        EXPECT_EQ(base64Decode(base64Encode(data)), data) << size;
    }
}

TEST(MorvexBase64, KnownTextAndLineEnds) {
    EXPECT_EQ(base64Encode(std::vector<uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
    auto decoded = base64Decode("Zm9v\r\nYg==\r\n");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "foob");
}

TEST(MorvexBase64, RejectsMalformedText) {
    for (const char* bad : {"Zm9", "Zm9v!A==", "Zm==Zm9v", "Z===", "=Zm9"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(FramedCipher, RoundTripsTextsOfEveryPaddingLength) {
    for (size_t size = 0; size < 40; ++size) {
        const std::string text(size, 'x');
        std::string back;
        ASSERT_TRUE(decipherFromBase64(kKey, encipherToBase64(kKey, text), back).ok);
        EXPECT_EQ(back, text);
    }
}

TEST(FramedCipher, FrameIsLengthTextAndZeroPadding) {
    const std::string text = "hello";
    const auto cipher = encipherFrame(kKey, reinterpret_cast<const uint8_t*>(text.data()), 5);
    ASSERT_EQ(cipher.size(), 16u);
    const Deciphered d = decipherFrame(kKey, cipher.data(), cipher.size());
    ASSERT_TRUE(d.result.ok);
    EXPECT_EQ(std::string(d.plain.begin(), d.plain.end()), text);
    EXPECT_EQ(d.tail, std::vector<uint8_t>(7, 0));
}

TEST(FramedCipher, ShortKeyTextIsCompletedWithZeros) {
    const CipherKey a = CipherKey::fromText("abc", "");
    const CipherKey b = CipherKey::fromText(std::string("abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), "");
    EXPECT_EQ(a.key, b.key);
}

// AES-128-CBC of a whole frame chosen by the test, length field included.
std::vector<uint8_t> rawEncipher(const std::vector<uint8_t>& frame) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> out(frame.size() + 16);
    int n = 0, m = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey.key.data(), kKey.iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, frame.data(), static_cast<int>(frame.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + m));
    return out;
}

std::vector<uint8_t> frameWithLength(int32_t length, size_t size) {
    std::vector<uint8_t> frame(size, 'a');
    writeLe32(frame.data(), length);
    return frame;
}

struct Corruption {
    const char* name;
    std::string base64;
    const char* reason;
};

TEST(FramedCipher, CorruptionsFailWithAReason) {
    const std::string sample = encipherToBase64(kKey, "a sample text of some length");
    const auto bytes = *base64Decode(sample);
    const Corruption cases[] = {
        {"bad Base64", "*" + sample.substr(1), "text is not Base64"},
        {"empty", "", "not a positive multiple of 16"},
        {"cut mid-block", base64Encode(bytes.data(), 20), "not a positive multiple of 16"},
        {"length beyond the frame", base64Encode(rawEncipher(frameWithLength(13, 16))),
         "frame length field 13 does not fit a frame of 16 bytes"},
        {"negative length", base64Encode(rawEncipher(frameWithLength(-1, 32))),
         "frame length field -1"},
        {"huge length", base64Encode(rawEncipher(frameWithLength(0x7FFFFFFF, 32))),
         "frame length field 2147483647"},
    };
    for (const auto& c : cases) {
        std::string text;
        const Result r = decipherFromBase64(kKey, c.base64, text);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
    }
}

TEST(FramedCipher, LengthFieldFillingTheFrameIsAccepted) {
    const auto frame = frameWithLength(12, 16);
    const auto cipher = rawEncipher(frame);
    const Deciphered d = decipherFrame(kKey, cipher.data(), cipher.size());
    ASSERT_TRUE(d.result.ok);
    EXPECT_EQ(d.plain.size(), 12u);
    EXPECT_TRUE(d.tail.empty());
}

TEST(FramedCipher, WrongKeyIsRefused) {
    const auto cipher = encipherFrame(kKey, reinterpret_cast<const uint8_t*>("0123456789"), 10);
    const Deciphered wrong = decipherFrame(
        CipherKey::fromText("another key 1234", "another iv 12345"), cipher.data(), cipher.size());
    EXPECT_FALSE(wrong.result.ok);
    EXPECT_NE(wrong.result.reason.find("frame length field"), std::string::npos);
}

}  // namespace
}  // namespace morvex
