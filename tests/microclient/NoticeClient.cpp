/*
 * Wraps a client socket that cuts incoming bytes into messages, decodes each message as a notice
 * and keeps a list of ident and name pairs for tests to count. Messages that do not decode as a
 * notice are skipped. When confirming is on, each library reload notice is answered at once with a
 * refreshed request for the same name.
 */
#include "tests/microclient/NoticeClient.h"

#include <algorithm>

namespace torvane::test {

TNoticeClient::TNoticeClient(const std::string& address, std::uint16_t port, bool confirmRefreshes)
    : confirm_(confirmRefreshes) {
    socket_.Events.OnConnect = [this](TuSocketConnection&) { connected_ = true; };
    socket_.Events.OnDisconnect = [this](TuSocketConnection&) { disconnected_ = true; };
    // A single read may carry part of a message or several messages; the reader buffers the bytes,
    // and the loop takes every complete message before it returns.
    socket_.Events.OnRead = [this](TuSocketConnection&, std::string_view bytes) {
        reader_.Append(bytes);
        std::string message;
        while (reader_.Next(message)) {
            auto notice = DecodeMiniResNotice(message);
            if (!notice) continue;
            notices_.push_back({notice->Ident, GetMiniResName(notice->FileName)});
            if (confirm_ && notice->Ident == MINI_LIB_REFRESH)
                Request(rtRefreshed, notices_.back().FileName);
        }
    };
    socket_.Address = address;
    socket_.Port = port;
    socket_.Open();
}

void TNoticeClient::Request(TMiniResRequestType type, const std::string& name, std::int32_t index,
                            bool important) {
    socket_.SendText(EncodeMiniResFrame(MakeMiniResRequest(type, name, index, important)));
}

// An empty name counts the notices of the given ident for every file.
int TNoticeClient::Count(std::int32_t ident, const std::string& name) const {
    return static_cast<int>(std::count_if(notices_.begin(), notices_.end(), [&](const auto& n) {
        return n.Ident == ident && (name.empty() || n.FileName == name);
    }));
}

}  // namespace torvane::test
