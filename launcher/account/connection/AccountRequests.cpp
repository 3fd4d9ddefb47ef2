/*
 * Builds the three account requests as an encoded header plus body and hands them to the send
 * callback given to TAccountRequests. Registration packs the dialog's UTF-8 fields into the fixed
 * record and encodes it as a byte block. The other two requests join their fields with tabs and
 * encode them as ANSI text. The last registered account is kept so the failure reply can name it.
 */
#include "launcher/account/connection/AccountRequests.h"

#include "launcher/account/EDcode.h"
#include "launcher/account/UserEntry.h"
#include "launcher/account/connection/AnsiText.h"

namespace torvane {
namespace {

// Converts to ANSI, cut at the last whole character that fits; Assign then zero-fills the rest of
// the field.
template <std::size_t Capacity>
void Put(TWireShortString<Capacity>& field, std::string_view utf8) {
    field.Assign(FitAnsi(utf8, Capacity));
}

// Only the bytes A-Z change, so multi-byte UTF-8 sequences, whose bytes are all 0x80 or above,
// pass through untouched.
std::string LowerAsciiLetters(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The header is zero in every field except Ident.
std::string Header(std::uint16_t ident) {
    return EncodeMsgHeader(MakeMsgHeader(ident, 0, 0, 0, 0));
}

// Tabs go only between parts: three parts give two tabs, and an empty part still keeps its place.
std::string JoinWithTabs(std::initializer_list<std::string_view> parts) {
    std::string joined;
    bool first = true;
    for (std::string_view part : parts) {
        if (!first) joined += '\t';
        joined += part;
        first = false;
    }
    return joined;
}

}  // namespace

TUserEntry PackUserEntry(const TNewAccountFields& fields) {
    // The record is value-initialized, so sPhone, sMobilePhone, wIDDay and nIDMinute, which are
    // not filled here, are sent as zero.
    TUserEntry ue{};
    Put(ue.sAccount, LowerAsciiLetters(fields.Account));
    Put(ue.sPassword, fields.Password);
    Put(ue.sUserName, fields.UserName);
    Put(ue.sSSNo, kFixedSSNo);
    Put(ue.sQuiz, fields.Quiz1);
    Put(ue.sAnswer, TrimText(fields.Answer1));
    Put(ue.sEMail, TrimText(fields.EMail));
    Put(ue.sQuiz2, fields.Quiz2);
    Put(ue.sAnswer2, TrimText(fields.Answer2));
    Put(ue.sBirthDay, fields.BirthDay);
    return ue;
}

std::string EncodeRegisterMessage(const TUserEntry& entry) {
    // The 257-byte record encodes to 343 characters (85 groups of four, plus 3 for the last two
    // bytes), so with the header the message is 359 characters.
    return Header(kIdentRegisterAccount) + EncodeMsgBlock(&entry, sizeof entry);
}

std::string EncodeChangePasswordMessage(std::string_view account, std::string_view password,
                                        std::string_view newPassword) {
    return Header(kIdentChangePassword) +
           EncodeMsgText(ToAnsiReplacing(JoinWithTabs({account, password, newPassword})));
}

std::string EncodeGetBackPasswordMessage(const TGetBackPasswordFields& f) {
    return Header(kIdentRecoverPassword) +
           EncodeMsgText(ToAnsiReplacing(JoinWithTabs(
               {f.Account, f.Quiz1, f.Answer1, f.Quiz2, f.Answer2, f.BirthDay, f.NewPassword})));
}

void TAccountRequests::SendUpdateAccount(const TUserEntry& ue) {
    // The account is taken from the packed field, lower-cased and cut as it was sent. It is stored
    // before sending, so it is already set whenever the reply is handled.
    FNewAccount = FromAnsiReplacing(ue.sAccount.Text());
    send_(EncodeRegisterMessage(ue));
}

void TAccountRequests::SendChgPw(const std::string& sAccount, const std::string& sPasswd,
                                 const std::string& sNewPasswd) {
    send_(EncodeChangePasswordMessage(sAccount, sPasswd, sNewPasswd));
}

void TAccountRequests::SendGetBackPassword(const TGetBackPasswordFields& fields) {
    send_(EncodeGetBackPasswordMessage(fields));
}

}  // namespace torvane
