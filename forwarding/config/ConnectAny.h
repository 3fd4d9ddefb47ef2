// Internal. Parallel connection to the first answering host of a list.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Socket.h"

namespace morvex {

// Starts one connect thread per host (hosts separated by ","), `perBatch` at a
// time 100 ms apart, and returns the first socket that connects (with
// keep-alive 5000/300 ms and no-delay set), or kNoSocket when none has connected
// once `deadlineMs` has passed, or once every host was tried and failed.
// Host names are resolved and every address is tried in order. Late
// connections are closed by their threads. Safe from any thread.
platform::SocketHandle connectAny(const std::string& hostList, uint16_t port, int perBatch,
                                  int deadlineMs);

}  // namespace morvex
