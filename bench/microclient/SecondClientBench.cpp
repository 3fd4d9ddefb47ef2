// A second client asking for everything a first client has just received (files, a sound and
// image parts), time to its last notice, next to the first client's time for the same
// requests measured in the same run. The second client's answers need no download.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/microclient/BenchService.h"
#include "tests/microclient/NoticeClient.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane::bench {
namespace {

constexpr int kParts = 10;
const test::TSampleSiteOptions kOptions{
    .ImagesPerLibrary = 100 * kParts, .ImagesPerPart = 100, .PixelBytes = 2048, .AllKinds = false};

// Milliseconds from the first request to the last of the expected notices, or -1 when
// they did not all come within the wait's limit.
double AskForEverything(test::TNoticeClient& client) {
    const int files = client.Count(MINI_FILE_READY);
    const int reloads = client.Count(MINI_LIB_REFRESH);
    const auto start = std::chrono::steady_clock::now();
    client.Request(rtFile, test::kPlainFile);
    client.Request(rtSound, "Wav\\Hit.wav");
    for (int part = 0; part < kParts; ++part)
        client.Request(rtImage, test::kWzlLibrary, part * 100);
    const bool answered = test::RunEventsUntil([&] {
        return client.Count(MINI_FILE_READY) >= files + 2 &&
               client.Count(MINI_LIB_REFRESH) >= reloads + kParts;
    });
    return answered
               ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count()
               : -1;
}

void BM_SecondClientAfterTheFirst(benchmark::State& state) {
    std::vector<double> first, second;
    for (auto _ : state) {
        TBenchService service(kOptions);
        const auto connect = [&] {
            auto client =
                std::make_unique<test::TNoticeClient>("127.0.0.128", service.Manager->GetPort());
            test::RunEventsUntil([&] { return client->Connected(); });
            return client;
        };
        auto firstClient = connect();
        first.push_back(AskForEverything(*firstClient));
        auto secondClient = connect();
        second.push_back(AskForEverything(*secondClient));
        if (first.back() < 0 || second.back() < 0) state.SkipWithError("notices missing");
    }
    state.counters["first_client_ms"] = Percentile(first, 0.5);
    state.counters["second_client_ms"] = Percentile(second, 0.5);
}
BENCHMARK(BM_SecondClientAfterTheFirst)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvane::bench
