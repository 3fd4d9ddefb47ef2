/*
 * Implements the codec declared in BlowfishStream.h on OpenSSL's EVP Blowfish-CBC.
 * TBlowfishProvider fetches the cipher once per process; TCbcContext wraps one keyed, unpadded EVP
 * context that Chain re-seeds with a chain value before each run of blocks. EncipherStream writes
 * a random IV, then CBC over the whole blocks and ciphertext stealing for a partial last block;
 * DecipherStream undoes the stealing by first deciphering the final full block unchained. Inputs
 * shorter than one block go through XorWithEncipheredIv instead.
 */
#include "launcher/core/BlowfishStream.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace torvane {
namespace {

using TBlock = std::array<std::uint8_t, kCipherBlockSize>;
// The zero block serves as the IV at context setup and as the chain value for an unchained
// decipher.
constexpr TBlock kZeroBlock{};

// Blowfish lives in OpenSSL 3's legacy provider. It is loaded into a library context
// of its own, so the process-wide default context keeps its usual providers.
class TBlowfishProvider {
public:
    TBlowfishProvider() {
        // Each step runs only if the previous one succeeded; any failure leaves cbc_ null, which
        // Cbc reports when asked.
        context_ = OSSL_LIB_CTX_new();
        legacy_ = context_ ? OSSL_PROVIDER_load(context_, "legacy") : nullptr;
        cbc_ = legacy_ ? EVP_CIPHER_fetch(context_, "BF-CBC", nullptr) : nullptr;
    }
    ~TBlowfishProvider() {
        EVP_CIPHER_free(cbc_);
        OSSL_PROVIDER_unload(legacy_);
        OSSL_LIB_CTX_free(context_);
    }
    TBlowfishProvider(const TBlowfishProvider&) = delete;
    TBlowfishProvider& operator=(const TBlowfishProvider&) = delete;

    const EVP_CIPHER* Cbc() const {
        if (!cbc_)
            throw TCipherError(
                "Blowfish-CBC is unavailable: OpenSSL's legacy provider did not load");
        return cbc_;
    }

private:
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    EVP_CIPHER* cbc_ = nullptr;
};

const EVP_CIPHER* BlowfishCbc() {
    // A function-local static is initialised once, thread-safely; if loading failed, every later
    // call throws again.
    static const TBlowfishProvider provider;
    return provider.Cbc();
}

// One keyed Blowfish-CBC context; Chain() sets the chain value before a run of blocks.
class TCbcContext {
public:
    TCbcContext(const TBlowfishKey& key, bool encipher) : encipher_(encipher) {
        const EVP_CIPHER* cipher = BlowfishCbc();
        context_ = EVP_CIPHER_CTX_new();
        // Blowfish's default key length in OpenSSL is 16 bytes, so the length must be set to 32
        // before the key is supplied in the second init. With padding off, each update writes
        // exactly its input for whole blocks.
        if (!context_ ||
            !EVP_CipherInit_ex2(context_, cipher, nullptr, nullptr, encipher, nullptr) ||
            !EVP_CIPHER_CTX_set_key_length(context_, static_cast<int>(key.size())) ||
            !EVP_CIPHER_CTX_set_padding(context_, 0) ||
            !EVP_CipherInit_ex2(context_, nullptr, key.data(), kZeroBlock.data(), encipher,
                                nullptr)) {
            // The destructor does not run for a constructor that throws, so the context is freed
            // here.
            EVP_CIPHER_CTX_free(context_);
            throw TCipherError("cannot set up a Blowfish-CBC context");
        }
    }
    ~TCbcContext() { EVP_CIPHER_CTX_free(context_); }
    TCbcContext(const TCbcContext&) = delete;
    TCbcContext& operator=(const TCbcContext&) = delete;

    void Chain(const std::uint8_t* iv) {
        // A null key keeps the key already set; only the chain value is replaced.
        if (!EVP_CipherInit_ex2(context_, nullptr, nullptr, iv, encipher_, nullptr))
            throw TCipherError("cannot set the Blowfish-CBC chain value");
    }

    // REQUIRES: length is a multiple of the block size.
    void Process(const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
        // Runs are capped at 2^30 bytes so the int length given to EVP_CipherUpdate cannot
        // overflow.
        constexpr std::size_t kMaxRun = std::size_t{1} << 30;
        while (length > 0) {
            const std::size_t run = std::min(length, kMaxRun);
            int written = 0;
            if (!EVP_CipherUpdate(context_, out, &written, in, static_cast<int>(run)) ||
                static_cast<std::size_t>(written) != run)
                throw TCipherError("Blowfish-CBC failed");
            in += run;
            out += run;
            length -= run;
        }
    }

private:
    EVP_CIPHER_CTX* context_ = nullptr;
    bool encipher_;
};

// The short-plaintext rule: XOR with the first bytes of Blowfish(IV). The same in
// both directions.
void XorWithEncipheredIv(const TBlowfishKey& key, const std::uint8_t* iv, const std::uint8_t* in,
                         std::uint8_t* out, std::size_t length) {
    // Always enciphers, even when deciphering, since the key stream is Blowfish(IV) in both
    // directions.
    TCbcContext cbc(key, true);
    TBlock stream;
    // The context starts from the zero IV, so one CBC block gives Blowfish(IV XOR 0) =
    // Blowfish(IV).
    cbc.Process(iv, stream.data(), stream.size());
    for (std::size_t i = 0; i < length; ++i) out[i] = in[i] ^ stream[i];
}

}  // namespace

TBlowfishKey DeriveBlowfishKey(std::string_view password) {
    TBlowfishKey key;
    unsigned int length = 0;
    // SHA-256 yields exactly 32 bytes, the size of TBlowfishKey.
    if (!EVP_Digest(password.data(), password.size(), key.data(), &length, EVP_sha256(), nullptr) ||
        length != key.size())
        throw TCipherError("cannot derive the Blowfish key");
    return key;
}

void EncipherStream(std::span<const std::uint8_t> plain, std::span<std::uint8_t> cipher,
                    const TBlowfishKey& key) {
    if (cipher.size() != plain.size() + kCipherOverhead)
        throw std::invalid_argument("ciphertext buffer must be 8 bytes longer than the plaintext");
    std::uint8_t* iv = cipher.data();
    std::uint8_t* body = iv + kCipherOverhead;
    if (RAND_bytes(iv, static_cast<int>(kCipherOverhead)) != 1)
        throw TCipherError("no random initialisation vector available");

    const std::size_t n = plain.size();
    // For n = 5, the body is the five plaintext bytes XOR the first five bytes of Blowfish(IV);
    // for n = 0 nothing but the IV is written.
    if (n < kCipherBlockSize) return XorWithEncipheredIv(key, iv, plain.data(), body, n);

    // For n = 13: tail = 5, whole = 8.
    const std::size_t tail = n % kCipherBlockSize;
    const std::size_t whole = n - tail;
    TCbcContext cbc(key, true);
    cbc.Chain(iv);
    cbc.Process(plain.data(), body, whole);
    if (tail == 0) return;
    // The partial block is zero-padded in a copy so the plaintext span is never read past its end.
    TBlock last{};
    std::memcpy(last.data(), plain.data() + whole, tail);
    TBlock stolen;
    // The context still chains from the last whole cipher block C. For n = 13 the result is then
    // written at body offset 5, over C's bytes 5..7, filling the body to byte 12, its last.
    cbc.Process(last.data(), stolen.data(), stolen.size());
    // Overwrites all but the first `tail` bytes of the previous cipher block.
    std::memcpy(body + whole - kCipherBlockSize + tail, stolen.data(), stolen.size());
}

void DecipherStream(std::span<const std::uint8_t> cipher, std::span<std::uint8_t> plain,
                    const TBlowfishKey& key) {
    // A ciphertext of exactly 8 bytes gives an empty plaintext through the short path.
    if (cipher.size() < kCipherOverhead)
        throw TCipherError("ciphertext shorter than its 8-byte initialisation vector");
    if (plain.size() != cipher.size() - kCipherOverhead)
        throw std::invalid_argument("plaintext buffer must be 8 bytes shorter than the ciphertext");
    const std::uint8_t* iv = cipher.data();
    const std::uint8_t* body = iv + kCipherOverhead;

    const std::size_t n = plain.size();
    if (n < kCipherBlockSize) return XorWithEncipheredIv(key, iv, body, plain.data(), n);

    const std::size_t tail = n % kCipherBlockSize;
    const std::size_t whole = n - tail;
    TCbcContext cbc(key, false);
    // Without a partial block there was no stealing, so plain CBC from the IV undoes it.
    if (tail == 0) {
        cbc.Chain(iv);
        return cbc.Process(body, plain.data(), n);
    }
    // The cut cipher block C (its first `tail` bytes at `cut`) is followed by the full
    // block F = Blowfish(C XOR zero-padded final plaintext). Deciphering F without
    // chaining gives that XOR, whose last bytes are C's missing bytes.
    const std::uint8_t* cut = body + whole - kCipherBlockSize;
    TBlock mixed;
    // A zero chain value makes this decipher return Blowfish⁻¹(F) itself, that is C XOR the
    // zero-padded final plaintext.
    cbc.Chain(kZeroBlock.data());
    // F occupies the last 8 bytes of the body, starting right after C's kept bytes.
    cbc.Process(cut + tail, mixed.data(), mixed.size());
    TBlock restored;
    std::memcpy(restored.data(), cut, tail);
    // The final plaintext was zero-padded, so the XOR's bytes from tail onward are C's own missing
    // bytes.
    std::memcpy(restored.data() + tail, mixed.data() + tail, kCipherBlockSize - tail);

    cbc.Chain(iv);
    // For n = 13, whole - 8 = 0 and nothing is processed here; the chain stays at the IV.
    cbc.Process(body, plain.data(), whole - kCipherBlockSize);
    // C is deciphered chained from the preceding cipher block, which gives the last whole
    // plaintext block.
    cbc.Process(restored.data(), plain.data() + whole - kCipherBlockSize, kCipherBlockSize);
    // (C XOR P) XOR C leaves P for the first tail bytes.
    for (std::size_t i = 0; i < tail; ++i) plain[whole + i] = mixed[i] ^ restored[i];
}

}  // namespace torvane
