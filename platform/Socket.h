// Public. The system's socket interface (BSD sockets on Linux, Windows Sockets 2 on Windows)
// behind one set of names, for code that works on sockets directly. Error codes are the
// system's own (errno values, or Windows Sockets codes). Safe from any thread.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#endif

#include <cstddef>
#include <string>
#include <system_error>

namespace platform {

#ifdef _WIN32
using SocketHandle = SOCKET;
using PollEntry = WSAPOLLFD;
inline constexpr SocketHandle kNoSocket = INVALID_SOCKET;
inline constexpr int kSocketNoBuffers = WSAENOBUFS;
#else
using SocketHandle = int;
using PollEntry = pollfd;
inline constexpr SocketHandle kNoSocket = -1;
inline constexpr int kSocketNoBuffers = ENOBUFS;
#endif

// Makes the socket library ready for this process (WSAStartup, once; nothing on Linux).
// Every function below calls it; code calling the system's socket functions directly calls it
// before its first socket.
void InitSockets();

// A new TCP socket over IPv4, non-blocking and not inherited by child processes; kNoSocket
// (and LastSocketError()) on failure.
SocketHandle NewTcpSocket();
// A waiting connection as a non-blocking, non-inherited socket; kNoSocket when none is waiting
// or accepting failed (LastSocketError() tells which).
SocketHandle AcceptConnection(SocketHandle listener);
void CloseSocket(SocketHandle socket);
// Lets a listener take its port again at once after a restart (SO_REUSEADDR on Linux; nothing on
// Windows, where that option would let other programs take over a port in use).
void AllowAddressReuse(SocketHandle listener);

// Sends what the socket takes (all on a blocking socket), without a broken-pipe signal; the count
// sent, or -1 with LastSocketError().
long SendSome(SocketHandle socket, const char* bytes, std::size_t size);
// Receives what has come (waiting for it on a blocking socket); the count received, 0 at the
// peer's end, -1 with LastSocketError().
long ReceiveSome(SocketHandle socket, char* buffer, std::size_t size);

// A blocking TCP connection to `address` whose reads wait at most `readTimeoutMs`, not inherited
// by child processes; kNoSocket (and LastSocketError()) on failure. For tools and tests that
// talk in turns.
SocketHandle ConnectWaiting(const sockaddr_in& address, int readTimeoutMs);

// Waits up to timeoutMs (-1: without end) for the events asked of the sockets (poll, WSAPoll);
// the count of entries with events, 0 on timeout, -1 with LastSocketError().
int PollSockets(PollEntry* entries, std::size_t count, int timeoutMs);

// Two connected stream sockets (a local socket pair; on Windows a loopback TCP connection),
// non-blocking and not inherited by child processes; false on failure. For waking a thread
// that polls.
bool NewSocketPair(SocketHandle pair[2]);

// The error of this thread's last failed socket call.
int LastSocketError();
// The error a socket holds (SO_ERROR), e.g. the outcome of a non-blocking connect; 0 for none.
int PendingSocketError(SocketHandle socket);

bool IsWouldBlock(int error);   // nothing to read, or no room to write, for now
bool IsInProgress(int error);   // a non-blocking connect is under way
bool IsInterrupted(int error);  // the call may simply be repeated
bool IsConnectionAborted(int error);

// The Windows Sockets code of a system error: itself on Windows; on Linux EBADF and ENOTSOCK
// give 10038 (WSAENOTSOCK), ETIMEDOUT 10060, ECONNREFUSED 10061, any other value v gives
// 10000 + v.
int WindowsSocketsCode(int error);

// A system_error for a failed socket call, carrying the system's code and text.
std::system_error SocketFailure(int error, const std::string& what);

}  // namespace platform
