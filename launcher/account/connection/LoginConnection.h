// Public. The launcher's connection to a login server: the frame counter, the receive
// buffer and frame splitting, the connection events with their status lines, and the
// dispatch of replies. Everything runs on the thread that owns the socket (the GUI thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/account/FrameReader.h"
#include "launcher/account/Grobal2.h"
#include "launcher/ui/CliTypes.h"

namespace torvane {

class TuClientSocket;

// The controller's status output and account buttons.
class ILoginStatus {
public:
    virtual ~ILoginStatus() = default;
    virtual void Print(TMessageType type, const std::string& message) = 0;
    virtual void EnableAccountButtons(bool enabled) = 0;
};

// Receives every reply whose ident is one of the account replies (504 to 509).
class ILoginReplyHandler {
public:
    virtual ~ILoginReplyHandler() = default;
    virtual void HandleLoginReply(const TMsgHeader& header, std::string_view encodedBody) = 0;
};

// Windows Sockets codes the connection's error handling speaks of.
inline constexpr int kWsaEInval = 10022;
inline constexpr int kWsaENotSock = 10038;
inline constexpr int kWsaETimedOut = 10060;
inline constexpr int kWsaEConnRefused = 10061;

class TLoginConnection {
public:
    // Received text kept while no frame end arrives. A login server's replies are a few
    // hundred characters; a peer that sends more without "!" loses what it sent.
    static constexpr std::size_t kMaxBufferedText = 64 * 1024;

    // Binds the socket's events to this object; the socket must outlive it.
    TLoginConnection(TuClientSocket& socket, ILoginStatus& status, ILoginReplyHandler& replies);
    TLoginConnection(const TLoginConnection&) = delete;
    TLoginConnection& operator=(const TLoginConnection&) = delete;
    ~TLoginConnection();

    // Starts a connection attempt to an IPv4 address, closing the socket first.
    void Connect(const std::string& ip, std::uint16_t port);
    // Closes the socket (a connected socket reports its disconnection).
    void Close();

    // body: encoded header and body. Dropped silently while the socket is not open.
    void SendToLoginServer(std::string_view body);

    void LoginSocketConnect();
    void LoginSocketDisconnect();
    // Hands over the replies completed by bytes. Called again while a reply is being handled
    // (from a nested event loop), it only buffers: the outer call hands those over afterwards.
    void LoginSocketRead(std::string_view bytes);
    void LoginSocketError(int winSockCode);
    void ProcessLoginMessage(std::string_view data);

    bool Connected() const { return FConnected; }
    bool TryConnecting() const { return FTryConnecting; }
    std::uint8_t Code() const { return FCode; }
    // Received text not consumed yet (ANSI bytes).
    std::string_view BufferStr() const { return FBufferStr.Pending(); }

private:
    TuClientSocket& FClientSocket;
    ILoginStatus& status_;
    ILoginReplyHandler& replies_;
    std::uint8_t FCode = 0;
    bool FTryConnecting = false;
    bool FConnected = false;
    // Kept as the ANSI bytes received: frames are split on ASCII marks, so no conversion is
    // needed and bytes that are not valid text cannot break the loop.
    TFrameReader FBufferStr;
    bool dispatching_ = false;  // a read is handing frames over; nested reads only buffer
    bool quietClose_ = false;   // the connection is closed to make way for a new one

    void CloseQuietly();
};

}  // namespace torvane
