// Cost of logging on the caller's thread (queueing only), next to a plain
// mutex-guarded vector push of the same text, measured in the same run.
// Run: build/bench/log/log_bench   (the median rows are the figures to compare)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/log/LoggerThread.h"
#include "platform/ProcessNumber.h"

namespace {

namespace fs = std::filesystem;

const std::string kMessage = "Download of part 12 of Data/Prguse.wzl failed, trying again";
constexpr int kMessagesPerThread = 100000;
constexpr int kRepetitions = 9;

fs::path BenchFolder() {
    return fs::temp_directory_path() / ("log_bench_" + std::to_string(platform::ProcessNumber()));
}

void AddLog(benchmark::State& state) {
    static std::unique_ptr<torvane::TLoggerThread> writer;
    if (state.thread_index() == 0) writer = std::make_unique<torvane::TLoggerThread>(BenchFolder());
    for (auto _ : state) torvane::TLogger::AddLog(kMessage);
    if (state.thread_index() == 0) {
        writer.reset();
        fs::remove_all(BenchFolder());
    }
}

void MutexVectorPush(benchmark::State& state) {
    static std::mutex mutex;
    static std::vector<std::string> queue;
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        queue.push_back(kMessage);
    }
    if (state.thread_index() == 0) {
        std::lock_guard lock(mutex);
        queue = {};
    }
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Threads(1)
        ->Threads(4)
        ->Iterations(kMessagesPerThread)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

BENCHMARK(AddLog)->Apply(Configure);
BENCHMARK(MutexVectorPush)->Apply(Configure);

}  // namespace

BENCHMARK_MAIN();
