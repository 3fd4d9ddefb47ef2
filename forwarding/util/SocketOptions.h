// Internal. Small socket helpers shared by the socket engine, the listeners, the
// configuration-server request and the diagnostic service. Error codes are the
// system's own (errno values, or Windows Sockets codes). Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "forwarding/util/Result.h"
#include "platform/Socket.h"

namespace morvex {

using platform::kNoSocket;
using platform::SocketHandle;

// The error of this thread's last failed socket call.
int socketError();
// Sets what socketError() answers (to keep an error across a clean-up call).
void setSocketError(int error);

// A new blocking TCP socket over IPv4, not inherited by child processes;
// kNoSocket with socketError() set on failure.
SocketHandle newStreamSocket();
// Takes one waiting connection, not inherited by child processes; kNoSocket
// with socketError() set when none waits or accepting failed.
SocketHandle acceptConnection(SocketHandle listener);
void setNonBlocking(SocketHandle socket);
// Shuts both directions down (the socket stays open).
void shutdownBoth(SocketHandle socket);
// Ends an accept that another thread waits in on `listener`. The socket may
// be closed on the way (then `listener` becomes kNoSocket).
// REQUIRES: the caller holds the lock that guards `listener`.
void interruptAccept(SocketHandle& listener);

// Keep-alive on, first probe after `idleMs` and probes every `intervalMs`.
// Failure reason: "setKeepAlive WSAIoctl error:" and the error code.
Result setKeepAlive(SocketHandle socket, int32_t idleMs, int32_t intervalMs);
void setNoDelay(SocketHandle socket, bool on);
void setSendReceiveTimeouts(SocketHandle socket, int32_t ms);
void setSocketBuffers(SocketHandle socket, int32_t bytes);

// What an error of a receive, send or accept on a non-blocking socket means.
bool isWouldBlock(int error);      // nothing now: wait for the next readiness
bool isTransient(int error);       // interrupted, or the connection went before it was taken
bool isOutOfResources(int error);  // out of descriptors or memory for now
// The code of "no buffer space", used when a link refuses to hold more.
int noBuffersError();
// The code of "too many sockets", used when no connection number is left.
int outOfSocketsError();
// The code of "invalid argument", used for an unparsable address.
int invalidArgumentError();

// IPv4 address as a number with the first octet in the most significant byte.
std::string dottedAddress(uint32_t ip);
std::optional<uint32_t> parseDottedAddress(const std::string& text);

// Prepares a socket for bind: a port left in TIME_WAIT may serve a new
// listener, while a port another socket holds stays refused (SO_REUSEADDR on
// Linux; SO_EXCLUSIVEADDRUSE on Windows, where SO_REUSEADDR would let it be
// taken over).
void claimAddress(SocketHandle socket);
// Binds the socket to ip:port after claimAddress. False with socketError()
// set when the bind fails.
bool bindReusable(SocketHandle socket, uint32_t ip, uint16_t port);

// Connects the socket to ip:port; false with socketError() set on failure.
bool connectTo(SocketHandle socket, uint32_t ip, uint16_t port);

// Sends all bytes (a blocking socket); false with socketError() set when a
// send fails or sends nothing.
bool sendAll(SocketHandle socket, const void* data, size_t size);

// Receives into `answer` until it holds `want` bytes, the peer closes, a receive fails or
// times out, or the library clock passes `deadlineMs`: a peer sending a byte now and then
// cannot hold the caller longer than the deadline plus one receive timeout.
void receiveUpTo(SocketHandle socket, std::vector<uint8_t>& answer, size_t want,
                 int64_t deadlineMs);

// Blocking TCP connect to a numeric address; returns the connected socket or
// kNoSocket with socketError() set. `configure` runs on the fresh socket
// before connecting.
SocketHandle connectTcp(uint32_t ip, uint16_t port,
                        void (*configure)(SocketHandle socket) = nullptr);

// Closes a socket if it is valid and marks it invalid.
void closeSocket(SocketHandle& socket);

}  // namespace morvex
