// Internal. Small socket helpers shared by the socket engine, the listeners, the
// configuration-server request and the diagnostic service. Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "forwarding/util/Result.h"

namespace morvex {

// Keep-alive on, first probe after `idleMs` and probes every `intervalMs`.
// The kernel counts in whole seconds: values are rounded up, at least 1 s.
// Failure reason: "setKeepAlive WSAIoctl error:" and the errno value.
Result setKeepAlive(int fd, int32_t idleMs, int32_t intervalMs);
void setNoDelay(int fd, bool on);
void setSendReceiveTimeouts(int fd, int32_t ms);

// IPv4 address as a number with the first octet in the most significant byte.
std::string dottedAddress(uint32_t ip);
std::optional<uint32_t> parseDottedAddress(const std::string& text);

// Binds fd to ip:port with SO_REUSEADDR on, so a port left in TIME_WAIT is free for a new
// listener. False with errno set when the bind fails.
bool bindReusable(int fd, uint32_t ip, uint16_t port);

// Connects fd to ip:port; false with errno set when connect fails.
bool connectTo(int fd, uint32_t ip, uint16_t port);

// Receives into `answer` until it holds `want` bytes, the peer closes, a receive fails or
// times out, or the library clock passes `deadlineMs`: a peer sending a byte now and then
// cannot hold the caller longer than the deadline plus one receive timeout.
void receiveUpTo(int fd, std::vector<uint8_t>& answer, size_t want, int64_t deadlineMs);

// Blocking TCP connect to a numeric address; returns the connected socket or
// -1 with errno set. `configure` runs on the fresh socket before connecting.
int connectTcp(uint32_t ip, uint16_t port, void (*configure)(int fd) = nullptr);

// Closes a socket if it is valid and marks it invalid.
void closeSocket(int& fd);

}  // namespace morvex
