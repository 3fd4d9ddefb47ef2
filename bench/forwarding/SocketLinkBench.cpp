// Throughput of the socket engine against plain blocking sockets over the
// same loopback connection kind, measured in one run:
//   Direct         a thread writes with send(), the other reads with recv()
//   LinkSend       SocketLink::send (fixed buffer, overflow queue) to a plain reader
//   LinkReceive    a plain writer to a SocketLink cutting 8 KiB packets
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "forwarding/net/SocketEngine.h"
#include "forwarding/net/SocketLink.h"
#include "forwarding/util/ByteOrder.h"
#include "tests/forwarding/LinkHarness.h"

namespace morvex {
namespace {

// Each iteration moves 8 MiB, which is 512 chunks of 16 KiB. LinkReceive frames its data into 8
// KiB packets.
constexpr size_t kPerIteration = 8 << 20;
constexpr size_t kChunk = 16 << 10;
constexpr size_t kPacket = 8 << 10;

// A zero or negative return ends the loop, so a closed or failed socket ends the iteration instead
// of hanging it.
void readAll(SocketHandle socket, size_t total) {
    std::vector<char> buffer(64 << 10);
    for (size_t got = 0; got < total;) {
        const long n = platform::ReceiveSome(socket, buffer.data(), buffer.size());
        if (n <= 0) return;
        got += static_cast<size_t>(n);
    }
}

// Each call offers the whole chunk again, until at least total bytes have gone out. A zero or
// negative return stops it.
void writeAll(SocketHandle socket, const std::vector<uint8_t>& chunk, size_t total) {
    for (size_t sent = 0; sent < total;) {
        const long n =
            platform::SendSome(socket, reinterpret_cast<const char*>(chunk.data()), chunk.size());
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Both ends block, so the reader needs its own thread. A lone writer would fill the socket buffers
// and stall.
void Direct(benchmark::State& state) {
    auto [a, b] = loopbackPair();
    const std::vector<uint8_t> chunk(kChunk, 'd');
    for (auto _ : state) {
        std::thread reader(readAll, b, kPerIteration);
        writeAll(a, chunk, kPerIteration);
        reader.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kPerIteration));
    closeSocket(a);
    closeSocket(b);
}

void LinkSend(benchmark::State& state) {
    LinkHarness h(32768, false);
    h.engine.registerLink(h.link.get());
    const std::vector<uint8_t> chunk(kChunk, 's');
    for (auto _ : state) {
        std::thread reader(readAll, h.peer, kPerIteration);
        // 512 sends of 16 KiB each. join keeps the iteration open until the plain reader has taken
        // all 8 MiB.
        for (size_t sent = 0; sent < kPerIteration; sent += kChunk)
            h.link->send(chunk.data(), kChunk);
        reader.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kPerIteration));
}

void LinkReceive(benchmark::State& state) {
    LinkHarness h(32768, true);
    size_t received = 0;
    // Called with each cut packet's size. It counts under the harness mutex and wakes the waiting
    // loop once 8 MiB have been counted.
    h.link->onData = [&](SocketLink&, const uint8_t*, int32_t size) {
        std::lock_guard guard(h.mutex);
        received += static_cast<size_t>(size);
        if (received >= kPerIteration) h.changed.notify_all();
    };
    h.registerAndResume();
    std::vector<uint8_t> packets(kPacket * 2);
    // Each 8 KiB slot starts with a 4-byte little-endian length of kPacket - 4 = 8188, so header
    // plus body fill exactly 8192 bytes. The two packets make up the 16 KiB buffer that is written
    // over and over.
    for (size_t at = 0; at < packets.size(); at += kPacket)
        writeLe32(packets.data() + at, int32_t(kPacket - 4));
    for (auto _ : state) {
        writeAll(h.peer, packets, kPerIteration);
        std::unique_lock guard(h.mutex);
        h.changed.wait(guard, [&] { return received >= kPerIteration; });
        // The count is reset while still under the lock, so the next iteration counts from zero.
        received = 0;
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kPerIteration));
}

// The work runs on other threads, so the main thread's CPU time alone would understate it; wall
// time is used instead.
BENCHMARK(Direct)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LinkSend)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LinkReceive)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvex

// BENCHMARK_MAIN supplies main for this benchmark program.
BENCHMARK_MAIN();
