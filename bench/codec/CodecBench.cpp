// Throughput of the 6-bit codec on 1 MiB, next to memcpy of the same buffer as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "launcher/account/EDcode.h"

namespace {

// 1 << 20 is 1,048,576 bytes. All three benchmarks use this one size, so their bytes-per-second
// figures line up.
constexpr std::size_t kSize = 1 << 20;

// Seed 1 is fixed, so every run and every benchmark works on the same bytes. Each 32-bit draw
// keeps only its low 8 bits.
std::vector<std::uint8_t> RandomBytes() {
    std::vector<std::uint8_t> bytes(kSize);
    std::mt19937 random(1);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

void BM_Memcpy(benchmark::State& state) {
    const auto source = RandomBytes();
    std::vector<std::uint8_t> target(kSize);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kSize);
        benchmark::DoNotOptimize(target.data());
        // ClobberMemory makes the copied bytes count as observed, so the compiler cannot drop the
        // memcpy or hoist it out of the loop.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Encode6Bit(benchmark::State& state) {
    const auto source = RandomBytes();
    // Both buffers are sized once, before timing, so no allocation falls inside the measured loop.
    std::vector<char> text(torvane::Encoded6BitLength(kSize) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvane::Encode6Bit(source.data(), kSize, text.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

// Bytes processed count the decoded bytes, so both directions compare on the same measure.
void BM_Decode6Bit(benchmark::State& state) {
    const auto source = RandomBytes();
    std::vector<char> text(torvane::Encoded6BitLength(kSize) + 1);
    // Encoding runs once, outside timing. Its returned length, not the buffer size, tells
    // Decode6Bit how many characters to read.
    const std::size_t length = torvane::Encode6Bit(source.data(), kSize, text.data());
    std::vector<std::uint8_t> target(kSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvane::Decode6Bit(text.data(), length, target.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Encode6Bit);
BENCHMARK(BM_Decode6Bit);
