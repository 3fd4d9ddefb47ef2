// Public. The account dialogs as the controller holds them: created once, shown modally
// over the main window, and carrying out the login server's replies. GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "launcher/account/connection/AccountReplies.h"
#include "launcher/account/dialogs/AccountPrompts.h"
#include "launcher/account/dialogs/FRMChangePWD.h"
#include "launcher/account/dialogs/FrmMessageBox.h"
#include "launcher/account/dialogs/FrmNewAccount.h"
#include "launcher/account/dialogs/frmGetBackPwd.h"

namespace torvane {

class IAccountRequests;
class TServerInfo;

// Moves a dialog to its place over the main window (the controller's PlaceDialog).
using TPlaceDialog = std::function<void(QWidget&)>;

class TAccountDialogs : public IAccountReplyPresenter {
public:
    // requests must outlive the dialogs. prompts: the message boxes; the real modal boxes
    // when none is given.
    explicit TAccountDialogs(IAccountRequests& requests, IAccountPrompts* prompts = nullptr,
                             TTickClock clock = SteadyTickCount);
    ~TAccountDialogs() override;

    // ShowRegister, ShowChangePassword, ShowGetBackPassword of the controller: place the
    // dialog and show it modally.
    int ShowRegister(const TPlaceDialog& place, const TServerInfo* serverInfo);
    int ShowChangePassword(const TPlaceDialog& place);
    int ShowGetBackPassword(const TPlaceDialog& place);

    void PresentLoginReply(const TLoginReplyAction& action) override;

    TFrmMessageBox FrmMessageBox;
    TFRMChangePWD& FRMChangePWD() { return *changePwd_; }
    TFrmNewAccount& FrmNewAccount() { return *newAccount_; }
    TfrmGetBackPwd& frmGetBackPwd() { return *getBackPwd_; }

private:
    void ApplyEffect(const TLoginReplyAction& action);

    std::unique_ptr<TModalPrompts> ownPrompts_;
    IAccountPrompts& prompts_;
    std::unique_ptr<TFRMChangePWD> changePwd_;
    std::unique_ptr<TFrmNewAccount> newAccount_;
    std::unique_ptr<TfrmGetBackPwd> getBackPwd_;
};

}  // namespace torvane
