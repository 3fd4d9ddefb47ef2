// Throughput of the socket engine against plain blocking sockets over the
// same loopback connection kind, measured in one run:
//   Direct         a thread writes with send(), the other reads with recv()
//   LinkSend       SocketLink::send (fixed buffer, overflow queue) to a plain reader
//   LinkReceive    a plain writer to a SocketLink cutting 8 KiB packets
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "forwarding/net/SocketEngine.h"
#include "forwarding/net/SocketLink.h"
#include "forwarding/util/ByteOrder.h"
#include "tests/forwarding/LinkHarness.h"

namespace morvex {
namespace {

constexpr size_t kPerIteration = 8 << 20;
constexpr size_t kChunk = 16 << 10;
constexpr size_t kPacket = 8 << 10;

void readAll(int fd, size_t total) {
    std::vector<uint8_t> buffer(64 << 10);
    for (size_t got = 0; got < total;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        got += static_cast<size_t>(n);
    }
}

void writeAll(int fd, const std::vector<uint8_t>& chunk, size_t total) {
    for (size_t sent = 0; sent < total;) {
        const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void Direct(benchmark::State& state) {
    auto [a, b] = loopbackPair();
    const std::vector<uint8_t> chunk(kChunk, 'd');
    for (auto _ : state) {
        std::thread reader(readAll, b, kPerIteration);
        writeAll(a, chunk, kPerIteration);
        reader.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kPerIteration));
    ::close(a);
    ::close(b);
}

void LinkSend(benchmark::State& state) {
    SocketEngine engine;
    engine.start();
    auto [mine, theirs] = loopbackPair();
    SocketLink link(engine, 32768, false);
    link.attachSocket(mine);
    engine.registerLink(&link);
    const std::vector<uint8_t> chunk(kChunk, 's');
    for (auto _ : state) {
        std::thread reader(readAll, theirs, kPerIteration);
        for (size_t sent = 0; sent < kPerIteration; sent += kChunk) link.send(chunk.data(), kChunk);
        reader.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kPerIteration));
    engine.stop();
    ::close(theirs);
}

void LinkReceive(benchmark::State& state) {
    SocketEngine engine;
    engine.start();
    auto [mine, theirs] = loopbackPair();
    SocketLink link(engine, 32768, true);
    link.attachSocket(mine);
    std::mutex lock;
    std::condition_variable done;
    size_t received = 0;
    link.onData = [&](SocketLink&, const uint8_t*, int32_t size) {
        std::lock_guard guard(lock);
        received += static_cast<size_t>(size);
        if (received >= kPerIteration) done.notify_all();
    };
    engine.registerLink(&link);
    link.resume();
    std::vector<uint8_t> packets(kPacket * 2);
    for (size_t at = 0; at < packets.size(); at += kPacket)
        writeLe32(packets.data() + at, int32_t(kPacket - 4));
    for (auto _ : state) {
        writeAll(theirs, packets, kPerIteration);
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return received >= kPerIteration; });
        received = 0;
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kPerIteration));
    engine.stop();
    ::close(theirs);
}

BENCHMARK(Direct)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LinkSend)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LinkReceive)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvex

BENCHMARK_MAIN();
