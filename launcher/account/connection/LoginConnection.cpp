/*
 * Drives one login-server connection over a client socket. The constructor routes the socket's
 * connect, disconnect, read and error events into the Login* handlers, which keep the connected
 * and trying flags and print status lines through ILoginStatus. Connect closes any old connection
 * quietly before opening the socket, and SendToLoginServer wraps each body in a frame carrying a
 * rotating code. Received bytes collect in a frame reader, and only complete frames whose header
 * ident is an account reply reach the reply handler. The dispatching and quiet-close flags let
 * nested reads and replacement closes work without printing or reordering.
 */
#include "launcher/account/connection/LoginConnection.h"

#include <stdexcept>
#include <system_error>

#include "launcher/account/EDcode.h"
#include "launcher/account/socket/uSocket.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "platform/Socket.h"

namespace torvane {

TLoginConnection::TLoginConnection(TuClientSocket& socket, ILoginStatus& status,
                                   ILoginReplyHandler& replies)
    : FClientSocket(socket), status_(status), replies_(replies) {
    // The lambdas capture this, so the destructor clears Events; the socket outlives the
    // connection and must not call back into it afterwards.
    FClientSocket.Events.OnConnect = [this](TuSocketConnection&) { LoginSocketConnect(); };
    FClientSocket.Events.OnDisconnect = [this](TuSocketConnection&) { LoginSocketDisconnect(); };
    FClientSocket.Events.OnRead = [this](TuSocketConnection&, std::string_view bytes) {
        LoginSocketRead(bytes);
    };
    FClientSocket.Events.OnError = [this](TuSocketConnection&, int error) {
        // The socket's error number is mapped to a Windows Sockets code so LoginSocketError can
        // compare it with the kWsa constants.
        LoginSocketError(platform::WindowsSocketsCode(error));
    };
}

TLoginConnection::~TLoginConnection() {
    FClientSocket.Events = {};
}

void TLoginConnection::Connect(const std::string& ip, std::uint16_t port) {
    // The old connection is closed before the flags are set, so its disconnect prints nothing and
    // the new attempt starts with FConnected false.
    CloseQuietly();
    FTryConnecting = true;
    FConnected = false;
    FClientSocket.Address = ip;
    FClientSocket.Port = port;
    status_.Print(mtWaringin, DecodeProtectedText(protected_text::kLoginConnecting));
    // An address the socket cannot use fails the attempt as a connection error would.
    try {
        FClientSocket.Open();
    } catch (const std::system_error& e) {
        LoginSocketError(platform::WindowsSocketsCode(e.code().value()));
    } catch (const std::invalid_argument&) {
        LoginSocketError(kWsaEInval);
    }
}

void TLoginConnection::Close() {
    FClientSocket.Close();
}

// Leaving a server for another is no failure: the disconnect of the old connection updates
// the state but prints nothing.
void TLoginConnection::CloseQuietly() {
    // The flag is raised only for the duration of Close, so only a disconnect reported from inside
    // that call stays silent; one reported later prints as usual.
    quietClose_ = true;
    FClientSocket.Close();
    quietClose_ = false;
}

void TLoginConnection::SendToLoginServer(std::string_view body) {
    if (!FClientSocket.Active()) return;
    // Example: with FCode 9 and body "ABC" the frame is "#9ABC!", and FCode then wraps to 1. The
    // first frame after construction carries 0, and later frames cycle through 1 to 9.
    std::string frame = "#";
    frame += std::to_string(FCode);
    frame += body;
    frame += '!';
    FClientSocket.SendText(frame);
    if (++FCode > 9) FCode = 1;
}

void TLoginConnection::LoginSocketConnect() {
    // A connect event is ignored unless the socket reports itself connected, and the flags stay as
    // they were.
    if (!FClientSocket.Connected()) return;
    FConnected = true;
    FTryConnecting = false;
    status_.Print(mtNormal, DecodeProtectedText(protected_text::kLoginConnected));
    status_.EnableAccountButtons(true);
}

void TLoginConnection::LoginSocketDisconnect() {
    if (!quietClose_) {
        // FConnected picks the text: a connection that had been established was lost, while one
        // that never came up failed to connect.
        status_.Print(mtError,
                      DecodeProtectedText(FConnected ? protected_text::kLoginConnectionLost
                                                     : protected_text::kLoginConnectFailed));
    }
    FConnected = false;
    FTryConnecting = false;
    status_.EnableAccountButtons(false);
}

void TLoginConnection::LoginSocketError(int winSockCode) {
    FTryConnecting = false;
    // Timeouts and refusals print the unreachable message, WSAENOTSOCK prints nothing, and any
    // other code prints the general socket error. The buttons are disabled in every case.
    if (winSockCode == kWsaETimedOut || winSockCode == kWsaEConnRefused) {
        status_.Print(mtError, DecodeProtectedText(protected_text::kLoginServerUnreachable));
    } else if (winSockCode != kWsaENotSock) {
        status_.Print(mtError, DecodeProtectedText(protected_text::kLoginSocketError));
    }
    status_.EnableAccountButtons(false);
}

void TLoginConnection::LoginSocketRead(std::string_view bytes) {
    FBufferStr.Append(bytes);
    // A reply's message box runs a nested event loop in which further reads may arrive: they
    // only add to the buffer, and the loop below takes their frames after the box has closed,
    // so replies are handled one at a time and in order.
    if (dispatching_) return;
    dispatching_ = true;
    // The guard clears dispatching_ even if a reply handler throws, so later reads are not left
    // only buffering.
    const struct DispatchEnd {
        bool& dispatching;
        ~DispatchEnd() { dispatching = false; }
    } dispatchEnd{dispatching_};
    std::string data;
    while (FBufferStr.Next(data)) {
        // Empty frames are skipped.
        if (!data.empty()) ProcessLoginMessage(data);
    }
    // Only leftover text that has no frame end is bounded here: once it passes kMaxBufferedText,
    // it is dropped whole.
    if (FBufferStr.Pending().size() > kMaxBufferedText) FBufferStr.Clear();
}

void TLoginConnection::ProcessLoginMessage(std::string_view data) {
    // Frames shorter than the encoded header, or starting with '+', are not replies and are
    // dropped.
    if (data.size() < kEncodedHeaderLength || data.front() == '+') return;
    const TMsgHeader header = DecodeMsgHeader(data.substr(0, kEncodedHeaderLength));
    // Idents outside the account-reply range are ignored.
    if (header.Ident < kIdentRegisterSucceeded || header.Ident > kIdentRecoverPasswordFailed) {
        return;
    }
    replies_.HandleLoginReply(header, data.substr(kEncodedHeaderLength));
}

}  // namespace torvane
