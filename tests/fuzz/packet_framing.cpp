// The packet framing of a socket link (a 32-bit length, then that many bytes) reading the
// input from a local socket pair in pieces of varying size.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "forwarding/net/SocketEngine.h"
#include "forwarding/net/SocketEvents.h"
#include "forwarding/net/SocketLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvex;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) return 0;
    static SocketEngine engine;  // never started: events are driven by hand
    SocketLink link(engine, 64, true);
    link.attachSocket(ends[0]);
    bool closed = false;
    link.onData = [](SocketLink&, const std::uint8_t* packet, int32_t length) {
        if (length < 5) __builtin_trap();  // a packet is its length field and at least one byte
        (void)packet;
    };
    link.onClose = [&closed](SocketLink& owner, const CloseEvent&) {
        closed = true;
        owner.close();
    };
    for (std::size_t at = 0, piece = 1; at < size && !closed; at += piece, piece = piece % 23 + 1) {
        piece = std::min(piece, size - at);
        if (::write(ends[1], data + at, piece) != static_cast<ssize_t>(piece)) break;
        link.onSocketEvent(event::kRead, 0);
    }
    ::shutdown(ends[1], SHUT_WR);
    if (!closed) link.onSocketEvent(event::kRead, 0);
    ::close(ends[1]);
    return 0;
}
