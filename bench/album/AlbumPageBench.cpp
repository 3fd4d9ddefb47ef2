// Reading the picture list of an album detail page, against a baseline measured in the same
// run: one pass over the page finding each of its markers. A 1.4 MB page holds about 20,000
// pictures; the reading must grow with the page like the baseline does (reported as the
// fitted complexity of both).
#include <benchmark/benchmark.h>

#include <string>

#include "launcher/update/AlbumUpdateTool.h"

namespace {

// `count` pictures in a scrambled name order, every tenth name repeated in another case.
std::string DetailPage(std::int64_t count) {
    std::string page;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t key = (i * 7919) % count;
        std::string name = "picture_" + std::to_string(i % 10 == 0 ? key / 10 * 10 : key);
        if (i % 20 == 0) name[0] = 'P';
        page += R"({"picture_name":")" + name + R"(","img_src_ac":"http:\/\/album.example\/p\/)" +
                std::to_string(i) + R"(.bmp"},)";
    }
    return page;
}

void BM_ReadPictureList(benchmark::State& state) {
    const std::string page = DetailPage(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(torvane::AlbumPictureUrls(page));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

void BM_BaselineMarkerScan(benchmark::State& state) {
    const std::string page = DetailPage(state.range(0));
    for (auto _ : state) {
        std::size_t found = 0;
        for (std::size_t at = page.find("\"picture_name\":\""); at != std::string::npos;
             at = page.find("\"picture_name\":\"", at + 1))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

BENCHMARK(BM_BaselineMarkerScan)->RangeMultiplier(2)->Range(2500, 20000)->Complexity();
BENCHMARK(BM_ReadPictureList)->RangeMultiplier(2)->Range(2500, 20000)->Complexity();

}  // namespace
