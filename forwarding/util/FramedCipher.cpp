/*
 * Turns a payload into one AES-128-CBC ciphertext and back. encipherFrame puts the length first,
 * pads the frame with zeros to a block boundary and passes it to runCbc. decipherFrame checks
 * sizes before and after runCbc, then splits the frame. The Base64 pair wraps these two for text,
 * so decipherFromBase64 fails on bad Base64 before any cipher work. Each call builds its own
 * OpenSSL context, so calls share no cipher state.
 */
#include "forwarding/util/FramedCipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "forwarding/util/Base64.h"
#include "forwarding/util/ByteOrder.h"

namespace morvex {

namespace {

constexpr size_t kBlock = 16;

// Runs AES-128-CBC without padding over whole blocks.
std::vector<uint8_t> runCbc(const CipherKey& key, const uint8_t* in, size_t size, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // The spare block is room OpenSSL may write into; with padding off, an input of whole blocks
    // comes back the same size.
    std::vector<uint8_t> out(size + kBlock);
    int written = 0;
    int finalWritten = 0;
    const bool ok =
        ctx &&
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.key.data(), key.iv.data(),
                          encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
        EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(size)) == 1 &&
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) == 1;
    // Any failed step, including a missing context, yields an empty vector instead of a partial
    // result.
    if (!ok) return {};
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

void copyKeyText(std::array<uint8_t, 16>& target, std::string_view text) {
    target.fill(0);
    std::copy_n(text.begin(), std::min<size_t>(text.size(), target.size()), target.begin());
}

}  // namespace

CipherKey CipherKey::fromText(std::string_view keyText, std::string_view ivText) {
    CipherKey k;
    copyKeyText(k.key, keyText);
    copyKeyText(k.iv, ivText);
    return k;
}

std::vector<uint8_t> encipherFrame(const CipherKey& key, const uint8_t* plain, size_t size) {
    std::vector<uint8_t> frame;
    // Example: 5 plain bytes make 4 + 5 = 9 bytes, rounded up to one 16-byte block that ends in 7
    // zero bytes.
    frame.reserve((size + 4 + kBlock - 1) / kBlock * kBlock);
    appendLe32(frame, static_cast<int32_t>(size));
    frame.insert(frame.end(), plain, plain + size);
    frame.resize((frame.size() + kBlock - 1) / kBlock * kBlock, 0);
    return runCbc(key, frame.data(), frame.size(), true);
}

Deciphered decipherFrame(const CipherKey& key, const uint8_t* cipher, size_t size) {
    Deciphered d;
    if (size == 0 || size % kBlock != 0) {
        d.result = Result::failure("ciphertext length " + std::to_string(size) +
                                   " is not a positive multiple of 16");
        return d;
    }
    std::vector<uint8_t> frame = runCbc(key, cipher, size, false);
    // runCbc answers either an empty vector or exactly `size` bytes here, so any other size means
    // the cipher failed.
    if (frame.size() != size) {
        d.result = Result::failure("cipher failure");
        return d;
    }
    const int32_t length = readLe32(frame.data());
    // The length must fit after the 4-byte field: in a 16-byte frame L may be 0 to 12, and a 13 is
    // refused.
    if (length < 0 || static_cast<size_t>(length) > size - 4) {
        d.result = Result::failure("frame length field " + std::to_string(length) +
                                   " does not fit a frame of " + std::to_string(size) + " bytes");
        return d;
    }
    d.plain.assign(frame.begin() + 4, frame.begin() + 4 + length);
    d.tail.assign(frame.begin() + 4 + length, frame.end());
    return d;
}

std::string encipherToBase64(const CipherKey& key, std::string_view text) {
    return base64Encode(
        encipherFrame(key, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Result decipherFromBase64(const CipherKey& key, std::string_view base64, std::string& text) {
    const auto cipher = base64Decode(base64);
    if (!cipher) return Result::failure("text is not Base64");
    Deciphered d = decipherFrame(key, cipher->data(), cipher->size());
    if (!d.result.ok) return d.result;
    text.assign(d.plain.begin(), d.plain.end());
    return Result::success();
}

}  // namespace morvex
