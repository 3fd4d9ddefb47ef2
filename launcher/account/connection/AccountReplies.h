// Public. The login server's replies to the account requests (idents 504 to 509), turned
// into what the account dialogs must do. Pure; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launcher/account/Grobal2.h"

namespace torvane {

enum TAccountDialog { adRegister, adChangePassword, adGetBackPassword };

// What happens to the reply's dialog besides the message box.
enum TReplyEffect {
    reCloseDialog,  // the dialog closes
    reEnableOK,     // its OK button is enabled again
    reSetPassword,  // the recovered password is written into the password field
};

struct TLoginReplyAction {
    TAccountDialog Dialog = adRegister;
    TReplyEffect Effect = reEnableOK;
    bool EffectBeforeBox = false;  // otherwise the message box comes first
    std::string Caption;           // UTF-8
    std::string Text;              // UTF-8; lines separated by "\r"
    bool ErrorIcon = false;
    std::string Password;  // reSetPassword: the recovered password, UTF-8
};

// The action for a reply, or nullopt for an ident that is not an account reply.
// encodedBody: the characters after the header. newAccount: the account of the last
// registration request (UTF-8).
std::optional<TLoginReplyAction> DescribeLoginReply(const TMsgHeader& header,
                                                    std::string_view encodedBody,
                                                    std::string_view newAccount);

// Carries the action out on the dialogs (the account dialogs implement it).
class IAccountReplyPresenter {
public:
    virtual ~IAccountReplyPresenter() = default;
    virtual void PresentLoginReply(const TLoginReplyAction& action) = 0;
};

}  // namespace torvane
