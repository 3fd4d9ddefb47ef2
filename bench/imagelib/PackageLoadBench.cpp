// Loading a version package of 2000 libraries with 100 parts each, next to inflating the
// same bytes alone as the baseline. The memory the loaded package keeps is counted by the
// allocation hooks below and reported per image and per part.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "launcher/microclient/MiniVerPackage.h"
#include "tools/miniver/MiniVerBuilder.h"

namespace {
// Net bytes held through the replaced global new and delete. It is atomic because any thread may
// allocate.
std::atomic<std::int64_t> g_LiveBytes{0};
}

// Counting replacements of the global allocation functions; malloc and free underneath.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    // A zero-size request becomes one byte, so each new returns a distinct non-null block. The
    // counter adds malloc_usable_size, the real block size, so allocator rounding is counted too.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    g_LiveBytes += static_cast<std::int64_t>(malloc_usable_size(p));
    return p;
}
// Subtracts the same usable size of the block, so each matched new and delete leaves g_LiveBytes
// where it was.
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_LiveBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}
// The sized form forwards to the unsized one, so both delete paths update the counter.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr int kLibraries = 2000;
constexpr int kParts = 100;
constexpr int kImagesPerPart = 10;
// 2000 × 100 × 10 = 2,000,000 images.
constexpr std::int64_t kImages = std::int64_t{kLibraries} * kParts * kImagesPerPart;

// Built once, on first use. It holds 2000 library entries, each of 1000 images cut into 100 parts
// of 10.
const std::vector<std::uint8_t>& Package() {
    static const auto packed = [] {
        std::vector<torvane::miniver::TLibraryEntry> libraries;
        for (int l = 0; l < kLibraries; ++l) {
            torvane::miniver::TLibraryEntry entry{
                "Data\\Lib" + std::to_string(l) + ".wzl",
                torvane::wWZL,
                std::string(32, 'C'),
                kParts * kImagesPerPart,
                {},
                torvane::miniver::CutIntoParts(kParts * kImagesPerPart, kImagesPerPart)};
            libraries.push_back(std::move(entry));
        }
        return torvane::miniver::BuildPackage(libraries, {}, "pw");
    }();
    return packed;
}

void BM_InflateOnly(benchmark::State& state) {
    const auto& packed = Package();
    // 64 MiB is reserved once. size goes in as the buffer capacity and comes back as the inflated
    // length.
    std::vector<std::uint8_t> out(64 << 20);
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(out.data(), &size, packed.data(), packed.size());
        benchmark::DoNotOptimize(size);
    }
}

void BM_LoadPackage(benchmark::State& state) {
    const auto& packed = Package();
    std::int64_t kept = 0;
    for (auto _ : state) {
        // The live-byte change across the load is what the package, including its own object,
        // still holds. The last iteration's value is the one reported.
        const std::int64_t before = g_LiveBytes;
        auto package = std::make_unique<torvane::TMiniResFilePackage>();
        package->LoadPackageFromBytes(packed, "pw");
        if (!package->Inited()) state.SkipWithError("not loaded");
        kept = g_LiveBytes - before;
        // Freeing the package runs with timing paused, so only the load is measured.
        state.PauseTiming();
        package.reset();
        state.ResumeTiming();
    }
    state.counters["kept_bytes"] = static_cast<double>(kept);
    // The budget is 4 bytes per image plus 64 per part: 4 × 2,000,000 + 64 × 200,000 = 20,800,000
    // bytes.
    state.counters["budget_bytes"] =
        static_cast<double>(4 * kImages + 64 * std::int64_t{kLibraries} * kParts);
    state.counters["package_bytes"] = static_cast<double>(packed.size());
}

BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPackage)->Unit(benchmark::kMillisecond);

}  // namespace
