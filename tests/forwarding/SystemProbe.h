// Test helper: what the system says about sockets and threads in its own
// terms, for tests that check the codes and options the library passes on and
// the threads it leaves.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "forwarding/util/SocketOptions.h"

namespace morvex {

// The system's code for a connection reset by the peer (ECONNRESET, WSAECONNRESET).
int connectionResetError();
// The system's code for a refused connection (ECONNREFUSED, WSAECONNREFUSED).
int connectionRefusedError();
// The keep-alive idle time and probe interval of the socket in whole seconds,
// where the system lets them be read back.
std::optional<std::pair<int, int>> keepAliveSeconds(SocketHandle socket);

// The number of threads of this process.
size_t threadCount();
// The memory this process holds resident, in KiB.
long residentKiB();

}  // namespace morvex
