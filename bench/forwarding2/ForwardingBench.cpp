// The forwarding against a direct loopback connection to the same echo
// target, measured in one run (the library is started once for the process):
//   Throughput/Direct, Throughput/Forwarded  256 MiB each way on one connection
//   Latency/Direct, Latency/Forwarded        100-byte round trips: median and p99
//   Concurrent/Forwarded                     20 connections of 16 MiB each way
//   ConcurrentOneStalled                     the same with one connection whose
//                                            program writes but never reads: the
//                                            19 others carry 16 MiB each way
// Counters: MB/s each way; "median_us", "p99_us"; "intact" is 1 when every
// byte came back in order; "rss_growth_MB" is what the process grew by while
// the connections carried their data; "stalled_taken_MB" is what the forwarding
// took from the program that never reads (what it had to hold somewhere).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/forwardlinks/ForwardingScene.h"

namespace morvex {
namespace {

ForwardingScene* gScene = nullptr;

SocketHandle connectTo(bool forwarded) {
    return forwarded ? gScene->connectToListener() : connectTcp(0x7F000001, gScene->echo.port());
}

// Writes `total` bytes from one thread and reads them back on this one;
// returns whether every byte came back in order.
bool pump(SocketHandle fd, size_t total) {
    std::vector<uint8_t> chunk(64 << 10);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = uint8_t(i * 7 + (i >> 8));
    std::thread writer([&] {
        for (size_t sent = 0; sent < total;) {
            const size_t part = std::min(chunk.size(), total - sent);
            const long n =
                platform::SendSome(fd, reinterpret_cast<const char*>(chunk.data()), part);
            if (n <= 0) return;
            sent += size_t(n);
        }
    });
    std::vector<uint8_t> buffer(64 << 10);
    bool intact = true;
    size_t got = 0;
    while (got < total) {
        const long n =
            platform::ReceiveSome(fd, reinterpret_cast<char*>(buffer.data()), buffer.size());
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) intact &= buffer[i] == chunk[(got + size_t(i)) % chunk.size()];
        got += size_t(n);
    }
    writer.join();
    return intact && got == total;
}

void Throughput(benchmark::State& state) {
    constexpr size_t kTotal = 256 << 20;
    SocketHandle fd = connectTo(state.range(0) != 0);
    bool intact = true;
    for (auto _ : state) intact &= pump(fd, kTotal);
    closeSocket(fd);
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
    state.counters["intact"] = intact;
}

void Latency(benchmark::State& state) {
    constexpr int kRounds = 5000;
    SocketHandle fd = connectTo(state.range(0) != 0);
    setNoDelay(fd, true);
    const std::vector<uint8_t> message(100, 'l');
    std::vector<double> micros;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            const auto began = std::chrono::steady_clock::now();
            sendAll(fd, message);
            receiveExactly(fd, message.size());
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                    .count());
        }
    }
    closeSocket(fd);
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

constexpr int kConnections = 20;
constexpr size_t kEach = 16 << 20;

// The connections are made one after the other (each answers a first byte).
std::vector<SocketHandle> openConnections() {
    std::vector<SocketHandle> fds;
    for (int i = 0; i < kConnections; ++i) {
        fds.push_back(gScene->connectToListener());
        sendAll(fds.back(), {1});
        receiveExactly(fds.back(), 1);
    }
    return fds;
}

// Pumps kEach bytes each way on every connection at once; returns how many came back intact.
int pumpAll(const std::vector<SocketHandle>& fds) {
    std::atomic<int> intact{0};
    std::vector<std::thread> clients;
    for (SocketHandle fd : fds)
        clients.emplace_back([&intact, fd] {
            if (pump(fd, kEach)) ++intact;
        });
    for (auto& c : clients) c.join();
    return intact;
}

void Concurrent(benchmark::State& state) {
    int intact = 0;
    double growthMiB = 0;
    for (auto _ : state) {
        std::vector<SocketHandle> fds = openConnections();
        const long before = residentKiB();
        intact += pumpAll(fds);
        growthMiB = double(residentKiB() - before) / 1024;
        for (SocketHandle& fd : fds) closeSocket(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kEach * kConnections));
    state.counters["intact"] = intact == int(state.iterations()) * kConnections;
    state.counters["rss_growth_MB"] = growthMiB;
}

// The first connection's program writes up to 64 MiB and never reads; its
// writes block once the forwarding stops taking them. Shutting the socket
// down ends the writer.
void ConcurrentOneStalled(benchmark::State& state) {
    constexpr size_t kStalledTotal = 64 << 20;
    int intact = 0;
    double growthMiB = 0;
    double takenMiB = 0;
    for (auto _ : state) {
        std::vector<SocketHandle> fds = openConnections();
        const SocketHandle stalled = fds.front();
        const long before = residentKiB();
        std::atomic<size_t> taken{0};
        std::thread writer([stalled, &taken] {
            const std::vector<uint8_t> chunk(64 << 10, 's');
            while (taken < kStalledTotal) {
                const long n = platform::SendSome(
                    stalled, reinterpret_cast<const char*>(chunk.data()), chunk.size());
                if (n <= 0) return;
                taken += size_t(n);
            }
        });
        intact += pumpAll({fds.begin() + 1, fds.end()});
        growthMiB = double(residentKiB() - before) / 1024;
        takenMiB = double(taken) / (1 << 20);
        shutdownBoth(stalled);
        writer.join();
        for (SocketHandle& fd : fds) closeSocket(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kEach * (kConnections - 1)));
    state.counters["intact"] = intact == int(state.iterations()) * (kConnections - 1);
    state.counters["rss_growth_MB"] = growthMiB;
    state.counters["stalled_taken_MB"] = takenMiB;
}

BENCHMARK(Throughput)
    ->ArgName("forwarded")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Latency)
    ->ArgName("forwarded")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Concurrent)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConcurrentOneStalled)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace morvex

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    morvex::ForwardingScene scene;
    morvex::gScene = &scene;
    const int32_t started = scene.start();
    if (started != 150 && started != 151) {
        std::fprintf(stderr, "the forwarding did not start: %d\n", started);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    scene.stop();
    benchmark::Shutdown();
    return 0;
}
