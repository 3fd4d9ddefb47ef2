// Blowfish stream codec throughput next to OpenSSL's own Blowfish-CBC on the same
// buffer. Both sides set up their key in every iteration, as a caller of either would.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <vector>

#include "launcher/core/uEDCode.h"

namespace {

constexpr std::string_view kPassword =
    "8F7C9710-F04E-4ADA-871B-8A38795A3273-EB595AAD-3DD3-4E4F-9F4B-75BE14493C55";

// Function statics fetch the cipher once per process. In OpenSSL 3, Blowfish sits in the legacy
// provider, loaded here into a private library context. If that load fails, the result is null.
const EVP_CIPHER* OpenSslBlowfishCbc() {
    static OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
    static EVP_CIPHER* cbc = legacy ? EVP_CIPHER_fetch(context, "BF-CBC", nullptr) : nullptr;
    return cbc;
}

std::vector<std::uint8_t> Buffer(std::size_t size) {
    std::vector<std::uint8_t> buffer(size);
    for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<std::uint8_t>(i * 131);
    return buffer;
}

void BM_OpenSslBlowfishCbc(benchmark::State& state) {
    const auto plain = Buffer(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> cipher(plain.size());
    // The key is derived once, from the password the stream codec also takes, so both sides
    // encrypt with the same key bytes. What repeats each iteration is OpenSSL's key schedule.
    const torvane::TBlowfishKey key = torvane::DeriveBlowfishKey(kPassword);
    const std::uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        // This first init picks the cipher without a key, so the key length can change before the
        // second init sets the key. The order matters: setting the length after the key would not
        // apply to it.
        EVP_EncryptInit_ex2(ctx, OpenSslBlowfishCbc(), nullptr, nullptr, nullptr);
        EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size()));
        // With padding off, EncryptUpdate on a whole-block buffer writes exactly plain.size()
        // bytes into cipher, which is sized to match. No Final call is needed.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptInit_ex2(ctx, nullptr, key.data(), iv, nullptr);
        int written = 0;
        EVP_EncryptUpdate(ctx, cipher.data(), &written, plain.data(),
                          static_cast<int>(plain.size()));
        benchmark::DoNotOptimize(cipher.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_EncryptStreamWith(benchmark::State& state) {
    const auto plain = Buffer(static_cast<std::size_t>(state.range(0)));
    // Each call takes the password and does its own key setup, matching the per-iteration setup on
    // the OpenSSL side.
    for (auto _ : state) benchmark::DoNotOptimize(torvane::EncryptStreamWith(plain, kPassword));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DecryptStreamWith(benchmark::State& state) {
    // The ciphertext is produced once, before timing, so only decryption is measured.
    const auto cipher =
        torvane::EncryptStreamWith(Buffer(static_cast<std::size_t>(state.range(0))), kPassword);
    for (auto _ : state) benchmark::DoNotOptimize(torvane::DecryptStreamWith(cipher, kPassword));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Sizes are whole blocks so that OpenSSL's CBC runs on the same buffer unchanged.
constexpr std::int64_t kSizes[] = {4 << 10, 64 << 10, 1 << 20};

}  // namespace

// The sizes are 4 KiB, 64 KiB and 1 MiB, each a multiple of Blowfish's 8-byte block.
BENCHMARK(BM_OpenSslBlowfishCbc)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_EncryptStreamWith)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_DecryptStreamWith)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
