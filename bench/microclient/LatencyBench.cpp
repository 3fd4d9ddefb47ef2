// From a client's image request to its reload notice, for parts of 100 images of about
// 2 KiB, against fetching the same part file alone (the baseline).

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/microclient/BenchService.h"
#include "launcher/microclient/HttpFetcher.h"
#include "tests/microclient/NoticeClient.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane::bench {
namespace {

// Each iteration moves on to the next part, and Iterations(kParts) runs one iteration per part, so
// every part is asked for exactly once.
constexpr int kParts = 100;
const test::TSampleSiteOptions kOptions{
    .ImagesPerLibrary = 100 * kParts, .ImagesPerPart = 100, .PixelBytes = 2048, .AllKinds = false};

// Records the median and the 99th percentile of the per-request times as counters, beside the
// benchmark's own total time.
void Report(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
}

void BM_ImageRequestToReload(benchmark::State& state) {
    TBenchService service(kOptions);
    test::TNoticeClient client("127.0.0.128", service.Manager->GetPort());
    // Waits for the connection before the timed loop, so the connection set-up does not fall into
    // the first sample.
    test::RunEventsUntil([&] { return client.Connected(); });
    std::vector<double> ms;
    int part = 0;
    for (auto _ : state) {
        // The reload count is read before the request, so the wait below ends only on a reload
        // notice that arrives after this request was sent.
        const int before = client.Count(MINI_LIB_REFRESH);
        const auto start = std::chrono::steady_clock::now();
        // With 100 images per part, 100 * part is the first image of that part. For example, the
        // fourth iteration (part 3) asks for image 300.
        client.Request(rtImage, test::kWzlLibrary, 100 * (part++ % kParts));
        test::RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) > before; });
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    Report(state, ms);
}
BENCHMARK(BM_ImageRequestToReload)
    ->Iterations(kParts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Fetches each part file straight from the sample site over HTTP, with no client and no notice.
// Part n's URL is the library file name with n appended, from Hum.wzl0 to Hum.wzl99.
void BM_PartFileFetchAlone(benchmark::State& state) {
    TBenchService service(kOptions);
    THttpFetcher fetcher;
    std::vector<double> ms;
    int part = 0;
    for (auto _ : state) {
        std::string body, error;
        const auto start = std::chrono::steady_clock::now();
        fetcher.Get(service.Site->BaseUrl() + "Data/Hum/Hum.wzl" + std::to_string(part++ % kParts),
                    body, error);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    Report(state, ms);
}
BENCHMARK(BM_PartFileFetchAlone)->Iterations(kParts)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvane::bench
