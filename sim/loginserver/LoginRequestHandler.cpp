/*
 * Turns the content of one client frame into a reply frame. Handle checks the counter digit,
 * decodes the message header and looks its Ident up in kOperations, a table that pairs each
 * request ident with its success and failure idents and the member that runs it. Each member
 * decodes the body, asks the TAccountBook and returns a TOutcome. Handle then builds either a
 * failure header with the code in Recog, or a success header with Recog 1 plus the reply body, and
 * logs one line either way.
 */
#include "sim/loginserver/LoginRequestHandler.h"

#include <vector>

#include "launcher/account/EDcode.h"
#include "launcher/account/UserEntry.h"

namespace torvane::sim {
namespace {

// There is one digit before the header; content whose first byte is not 0-9 is ignored.
constexpr std::size_t kCounterLength = 1;

// Splits on every TAB and keeps empty fields. "a\t\tb" gives three fields and "" gives one empty
// field, so fields[0] always exists.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        // When no TAB is left, tab is npos and the substring runs to the end of the text.
        fields.push_back(text.substr(start, tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// An account as it may appear in the log: cut short, control characters replaced.
std::string Printable(std::string_view account) {
    // Only the first 32 bytes are shown, the account field's capacity.
    std::string shown(account.substr(0, 32));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

}  // namespace

std::string MakeReplyFrame(const TMsgHeader& header, std::string_view encodedBody) {
    return "#" + EncodeMsgHeader(header) + std::string(encodedBody) + "!";
}

struct TLoginRequestHandler::TOperation {
    std::uint16_t request, succeeded, failed;
    std::string_view name;
    TOutcome (TLoginRequestHandler::*run)(std::string_view body);
};

// Handle scans this table in order; an ident found in no row is ignored.
const TLoginRequestHandler::TOperation TLoginRequestHandler::kOperations[] = {
    {kIdentRegisterAccount, kIdentRegisterSucceeded, kIdentRegisterFailed, "register",
     &TLoginRequestHandler::Register},
    {kIdentChangePassword, kIdentChangePasswordSucceeded, kIdentChangePasswordFailed,
     "change password", &TLoginRequestHandler::ChangePassword},
    {kIdentRecoverPassword, kIdentRecoverPasswordSucceeded, kIdentRecoverPasswordFailed,
     "recover password", &TLoginRequestHandler::RecoverPassword},
};

TLoginRequestHandler::TLoginRequestHandler(TAccountBook& book, bool refuseAll, std::ostream* log)
    : book_(book), refuseAll_(refuseAll), log_(log) {}

std::optional<std::string> TLoginRequestHandler::Handle(std::string_view data) {
    // Content too short to hold the counter and the header, or without a leading digit, gets no
    // reply.
    if (data.size() < kCounterLength + kEncodedHeaderLength || data[0] < '0' || data[0] > '9')
        return std::nullopt;
    const TMsgHeader header = DecodeMsgHeader(data.substr(kCounterLength));
    const std::string_view body = data.substr(kCounterLength + kEncodedHeaderLength);
    for (const TOperation& operation : kOperations) {
        if (operation.request != header.Ident) continue;
        const TOutcome outcome =
            refuseAll_ ? TOutcome{"", result::kRefused, ""} : (this->*operation.run)(body);
        if (outcome.failure) {
            Log(operation.name, outcome.account,
                "refused with " + std::to_string(*outcome.failure));
            // Recog carries the failure code, for example kAccountTaken (0) when registering a
            // taken name.
            return MakeReplyFrame(MakeMsgHeader(operation.failed, *outcome.failure, 0, 0, 0));
        }
        Log(operation.name, outcome.account, "accepted");
        // Recog 1 marks success; only password recovery fills a reply body.
        return MakeReplyFrame(MakeMsgHeader(operation.succeeded, 1, 0, 0, 0),
                              outcome.encodedReplyBody);
    }
    return std::nullopt;
}

TLoginRequestHandler::TOutcome TLoginRequestHandler::Register(std::string_view body) {
    TUserEntry entry;
    // The body is decoded straight into the record; the book checks the account and password it
    // holds.
    DecodeMsgBlock(body, &entry, sizeof entry);
    return {std::string(entry.sAccount.Text()), book_.Register(entry), ""};
}

TLoginRequestHandler::TOutcome TLoginRequestHandler::ChangePassword(std::string_view body) {
    const std::string text = DecodeMsgText(body);
    const auto fields = SplitFields(text);
    // A wrong field count is reported as an invalid change.
    if (fields.size() != 3) return {std::string(fields[0]), result::kInvalidChange, ""};
    return {std::string(fields[0]), book_.ChangePassword(fields[0], fields[1], fields[2]), ""};
}

TLoginRequestHandler::TOutcome TLoginRequestHandler::RecoverPassword(std::string_view body) {
    const std::string text = DecodeMsgText(body);
    const auto fields = SplitFields(text);
    // The seven fields are, in order: account, first question and answer, second question and
    // answer, birthday, and new password (empty to keep the old one).
    if (fields.size() != 7) return {std::string(fields[0]), result::kInvalidRecover, ""};
    const TRecoverRequest request{std::string(fields[0]), std::string(fields[1]),
                                  std::string(fields[2]), std::string(fields[3]),
                                  std::string(fields[4]), std::string(fields[5]),
                                  std::string(fields[6])};
    const auto recovered = book_.Recover(request);
    if (const auto* code = std::get_if<std::int32_t>(&recovered))
        return {request.account, *code, ""};
    // The recovered password goes back, encoded as text, in the success reply's body.
    return {request.account, std::nullopt, EncodeMsgText(std::get<std::string>(recovered))};
}

void TLoginRequestHandler::Log(std::string_view what, std::string_view account,
                               std::string_view outcome) {
    // Logging is optional; the account is made printable first.
    if (log_ != nullptr)
        *log_ << what << " '" << Printable(account) << "': " << outcome << std::endl;
}

}  // namespace torvane::sim
