// Public. Hands the login server's account replies to the dialogs: the controller's
// ProcessLoginMessage target. GUI thread only.
#pragma once

#include "launcher/account/connection/AccountReplies.h"
#include "launcher/account/connection/AccountRequests.h"
#include "launcher/account/connection/LoginConnection.h"

namespace torvane {

class TAccountReplyDispatcher : public ILoginReplyHandler {
public:
    // Both must outlive the dispatcher.
    TAccountReplyDispatcher(const TAccountRequests& requests, IAccountReplyPresenter& presenter)
        : requests_(requests), presenter_(presenter) {}

    void HandleLoginReply(const TMsgHeader& header, std::string_view encodedBody) override {
        if (auto action = DescribeLoginReply(header, encodedBody, requests_.NewAccount())) {
            presenter_.PresentLoginReply(*action);
        }
    }

private:
    const TAccountRequests& requests_;
    IAccountReplyPresenter& presenter_;
};

}  // namespace torvane
