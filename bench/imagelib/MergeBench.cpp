// Merging every part of a 200 MiB WZL library into a new library, next to a plain buffered
// copy of the same part files into one file as the baseline. Both read the parts from disk
// and write a new file; the merge also writes the index.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "launcher/imagelib/WzlMerge.h"
#include "platform/CFile.h"
#include "tools/miniver/MiniVerBuilder.h"

namespace {

namespace fs = std::filesystem;

// 3200 images split into 100 per part gives 32 part files.
constexpr std::int32_t kImages = 3200;
constexpr std::size_t kRecordSize = 64 * 1024;  // 3200 x 64 KiB = 200 MiB
constexpr std::int32_t kImagesPerPart = 100;

// Built once, through Site. It holds the temporary folder and the part paths, and its destructor
// removes the folder when the program ends.
struct TBenchSite {
    fs::path root = fs::temp_directory_path() / "torvane-merge-bench";
    std::vector<fs::path> parts;

    TBenchSite() {
        // Clears anything a previous run left in the folder.
        fs::remove_all(root);
        fs::create_directories(root);
        // Seed 3 is fixed, so the part contents are the same on every run.
        std::mt19937 random(3);
        std::vector<std::uint8_t> record(kRecordSize);
        for (auto& b : record) b = static_cast<std::uint8_t>(random());
        for (std::int32_t first = 0; first < kImages; first += kImagesPerPart) {
            std::vector<std::vector<std::uint8_t>> records;
            for (int i = 0; i < kImagesPerPart; ++i) {
                // Flipping byte i of the shared record before each copy makes a part's 100 records
                // differ from one another. The flips carry over into later parts because record is
                // never reset.
                record[i % kRecordSize] ^= 0x5A;
                records.push_back(record);
            }
            // The name is taken from parts.size() before the push, giving part0 to part31.
            parts.push_back(root / ("part" + std::to_string(parts.size())));
            torvane::miniver::SaveFile(parts.back(), torvane::miniver::BuildPartStream(records));
        }
    }
    ~TBenchSite() { fs::remove_all(root); }
};

// As a function-local static, the site is built on the first benchmark's first call, not at load
// time, and is shared by both benchmarks.
TBenchSite& Site() {
    static TBenchSite site;
    return site;
}

// Removes the outputs of both benchmarks. It is called with timing paused, so each iteration
// writes fresh files and the deletions are not timed.
void RemoveOutputs(const fs::path& root) {
    fs::remove(root / "out.wzl");
    fs::remove(root / "out.wzx");
    fs::remove(root / "copy.bin");
}

void BM_PlainCopyOfParts(benchmark::State& state) {
    auto& site = Site();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::FILE* out = platform::OpenCFile(site.root / "copy.bin", "wb");
        for (const auto& part : site.parts) {
            std::FILE* in = platform::OpenCFile(part, "rb");
            // Reads in 1 MiB blocks and writes each one out, until fread returns 0.
            for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
                std::fwrite(buffer.data(), 1, n, out);
            std::fclose(in);
        }
        std::fclose(out);
        state.PauseTiming();
        RemoveOutputs(site.root);
        state.ResumeTiming();
    }
    // Both benchmarks count the same 3200 × 64 KiB record bytes, so their throughputs compare
    // directly.
    state.SetBytesProcessed(state.iterations() * kImages * kRecordSize);
}

void BM_MergeAllParts(benchmark::State& state) {
    auto& site = Site();
    const std::string library = (site.root / "out.wzl").string();
    for (auto _ : state) {
        for (std::size_t p = 0; p < site.parts.size(); ++p) {
            std::ifstream part(site.parts[p], std::ios::binary);
            // Part p covers images p*100 to p*100+99 inclusive. For example, p = 2 gives 200 to
            // 299, hence the -1 on the last index.
            const auto first = static_cast<std::int32_t>(p) * kImagesPerPart;
            // A refusal marks the benchmark as failed, but the loop still goes on to the remaining
            // parts.
            if (!torvane::MergeImagePart(library, first, first + kImagesPerPart - 1, nullptr, part,
                                         torvane::wWZL, kImages))
                state.SkipWithError("merge refused");
        }
        state.PauseTiming();
        RemoveOutputs(site.root);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kImages * kRecordSize);
}

// A 2-second minimum time makes the 200 MiB job repeat enough to give a steady figure.
BENCHMARK(BM_PlainCopyOfParts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MergeAllParts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
