// CPU time of the whole service over 10 s without requests: threads started, one client
// connected, the event loop running.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "bench/microclient/BenchService.h"

namespace torvane::bench {
namespace {

// RUSAGE_SELF gives user plus system time summed over all of the process's threads, with
// microseconds turned into seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_IdleService(benchmark::State& state) {
    TBenchService service({.ImagesPerLibrary = 100, .AllKinds = false});
    // One client connects to the port the manager reports and stays open for the whole
    // measurement.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(service.Manager->GetPort());
    ::inet_pton(AF_INET, "127.0.0.128", &address.sin_addr);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        QElapsedTimer timer;
        timer.start();
        // The loop sleeps between 20 ms polls until 10,000 ms have passed.
        RunEventLoopUntil([&] { return timer.elapsed() >= 10000; });
        const double cpu = CpuSeconds() - cpuBefore;
        state.counters["cpu_ms"] = cpu * 1000;
        // CPU seconds over wall seconds, times 100. For example, 0.05 s of CPU in 10 s gives 0.5
        // percent of one core.
        state.counters["core_percent"] = cpu / (timer.elapsed() / 1000.0) * 100;
    }
    ::close(client);
}
// A single iteration suffices, since it already holds a 10 s wait. Real time is used because the
// service's threads do the work.
BENCHMARK(BM_IdleService)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvane::bench
