// Three stand-in clients asking for every image of a 100 MiB library in random order, against
// fetching the same part files with one curl process per part, 16 at a time (the baseline).
// TORVANE_BENCH_LIBRARY_MIB changes the library size.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "bench/microclient/BenchService.h"
#include "tests/microclient/ChildProcess.h"

namespace torvane::bench {
namespace {

// At 16 KiB per image, a MiB holds 64 images. The default 100 MiB library therefore has 6400
// images, which is 64 parts of 100.
constexpr int kPixelBytes = 16 * 1024;
constexpr int kImagesPerPart = 100;

test::TSampleSiteOptions LibraryOptions() {
    const char* mib = std::getenv("TORVANE_BENCH_LIBRARY_MIB");
    // When the variable is unset, the size is 100 MiB. atoi gives 0 for text that is not a number,
    // and that makes a library with no images.
    const int images = (mib ? std::atoi(mib) : 100) * (1024 * 1024 / kPixelBytes);
    return {.ImagesPerLibrary = images,
            .ImagesPerPart = kImagesPerPart,
            .PixelBytes = kPixelBytes,
            .AllKinds = false};
}

void BM_ThreeClientsWholeLibrary(benchmark::State& state) {
    TBenchService service(LibraryOptions());
    const int images = service.Sample->ImagesPerLibrary;
    for (auto _ : state) {
        std::vector<std::unique_ptr<test::TChildProcess>> clients;
        // Starts three client processes with seeds 1, 2 and 3. Each is told to fetch every image
        // of the library through the service's port.
        for (int seed = 1; seed <= 3; ++seed)
            clients.push_back(std::make_unique<test::TChildProcess>(std::vector<std::string>{
                TORVANE_GAMECLIENT, "--game", service.Sample->GameDir.string(), "--reference",
                service.Sample->ClientDir.string(), "--all",
                std::string(test::kWzlLibrary) + ":" + std::to_string(images), "--seed",
                std::to_string(seed), "--port", std::to_string(service.Manager->GetPort()),
                "--timeout-s", "600"}));
        // The service's socket events run here while the clients work.
        RunEventLoopUntil([&] {
            // Waits until all three have exited, whether they succeeded or not; exit codes are
            // checked only afterwards.
            return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->Exited(); });
        });
        // Any nonzero exit status marks the run as failed, with that client's output as the
        // message.
        for (auto& client : clients)
            if (client->Wait() != 0) state.SkipWithError(client->Output().c_str());
    }
    // For the default 6400 images of 16384 bytes, this reports 100.
    state.counters["library_mib"] = images * static_cast<double>(kPixelBytes) / (1 << 20);
}
BENCHMARK(BM_ThreeClientsWholeLibrary)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlPerPart16AtATime(benchmark::State& state) {
    TBenchService service(LibraryOptions());
    // The division rounds up, so a last, partly filled part is fetched too: 6450 images make 65
    // parts.
    const int parts = (service.Sample->ImagesPerLibrary + kImagesPerPart - 1) / kImagesPerPart;
    for (auto _ : state) {
        std::vector<std::unique_ptr<test::TChildProcess>> running;
        for (int part = 0; part < parts; ++part) {
            // At most 16 curl processes run at once. When 16 are running, the oldest is waited for
            // and removed before the next starts, even if a later one has already finished.
            if (running.size() == 16) {
                running.front()->Wait();
                running.erase(running.begin());
            }
            running.push_back(std::make_unique<test::TChildProcess>(std::vector<std::string>{
                "/usr/bin/curl", "-s", "-o", "/dev/null",
                service.Site->BaseUrl() + "Data/Hum/Hum.wzl" + std::to_string(part)}));
        }
        // Waits for the processes still running, up to 16 of them, before the iteration ends.
        for (auto& process : running) process->Wait();
    }
}
BENCHMARK(BM_CurlPerPart16AtATime)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvane::bench
