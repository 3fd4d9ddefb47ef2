#pragma once
// Test support: a game client on the test's event loop that sends requests and records the
// notices it receives; it confirms every reload notice unless told not to.

#include <string>
#include <vector>

#include "launcher/account/socket/uSocket.h"
#include "launcher/microclient/MiniResFrameReader.h"
#include "launcher/microclient/MiniResProtocol.h"

namespace torvane::test {

struct TReceivedNotice {
    std::int32_t Ident;
    std::string FileName;
};

class TNoticeClient {
public:
    TNoticeClient(const std::string& address, std::uint16_t port, bool confirmRefreshes = true);

    void Request(TMiniResRequestType type, const std::string& name, std::int32_t index = 0,
                 bool important = false);
    void SendRaw(const std::string& bytes) { socket_.SendText(bytes); }
    void Close() { socket_.Close(); }

    bool Connected() const { return connected_; }
    bool Disconnected() const { return disconnected_; }
    int Count(std::int32_t ident, const std::string& name = {}) const;
    const std::vector<TReceivedNotice>& Notices() const { return notices_; }

private:
    TuClientSocket socket_;
    TMiniResFrameReader reader_;
    std::vector<TReceivedNotice> notices_;
    bool confirm_;
    bool connected_ = false;
    bool disconnected_ = false;
};

}  // namespace torvane::test
