// Internal. Small socket helpers shared by the socket engine, the
// configuration-server request and the diagnostic service. Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Blocking TCP connect to a numeric address; returns the connected socket or
// -1 with errno set. `configure` runs on the fresh socket before connecting.
int connectTcp(uint32_t ip, uint16_t port, void (*configure)(int fd) = nullptr);

// Closes a socket if it is valid and marks it invalid.
void closeSocket(int& fd);

}  // namespace morvex
