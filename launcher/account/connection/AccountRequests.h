// Public. The three account requests to the login server: the registration record and the
// encoded messages, and the controller's senders that remember the last registered account.
// Builders are pure; TAccountRequests belongs to the GUI thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace torvane {

// Declared only: its short-string type differs from the configuration record's, and headers
// that meet both must not see two definitions.
struct TUserEntry;

// What the registration dialog hands over, in UTF-8, as typed.
struct TNewAccountFields {
    std::string Account, Password, UserName, BirthDay, Quiz1, Answer1, Quiz2, Answer2, EMail;
};

struct TGetBackPasswordFields {
    std::string Account, Quiz1, Answer1, Quiz2, Answer2, BirthDay, NewPassword;
};

// The social security number every registration carries.
inline constexpr std::string_view kFixedSSNo = "650101-1455111";

// The zeroed record with every field filled from fields: the account with A-Z in lower
// case, answers and e-mail trimmed, texts in the ANSI code page cut at the last whole
// character that fits.
TUserEntry PackUserEntry(const TNewAccountFields& fields);

// Encoded header and body of each request, ready for SendToLoginServer. Texts are UTF-8.
std::string EncodeRegisterMessage(const TUserEntry& entry);
std::string EncodeChangePasswordMessage(std::string_view account, std::string_view password,
                                        std::string_view newPassword);
std::string EncodeGetBackPasswordMessage(const TGetBackPasswordFields& fields);

// What the dialogs ask of the controller.
class IAccountRequests {
public:
    virtual ~IAccountRequests() = default;
    virtual void SendUpdateAccount(const TUserEntry& ue) = 0;
    virtual void SendChgPw(const std::string& sAccount, const std::string& sPasswd,
                           const std::string& sNewPasswd) = 0;
    virtual void SendGetBackPassword(const TGetBackPasswordFields& fields) = 0;
};

// The controller's senders over a frame sender (SendToLoginServer).
class TAccountRequests : public IAccountRequests {
public:
    explicit TAccountRequests(std::function<void(std::string_view)> sendToLoginServer)
        : send_(std::move(sendToLoginServer)) {}

    void SendUpdateAccount(const TUserEntry& ue) override;
    void SendChgPw(const std::string& sAccount, const std::string& sPasswd,
                   const std::string& sNewPasswd) override;
    void SendGetBackPassword(const TGetBackPasswordFields& fields) override;

    // The account of the last registration request, UTF-8.
    const std::string& NewAccount() const { return FNewAccount; }

private:
    std::function<void(std::string_view)> send_;
    std::string FNewAccount;
};

}  // namespace torvane
