// Internal to the login server simulator: answers the content of one client frame.
// Not thread-safe: one server loop owns it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "launcher/account/Grobal2.h"
#include "sim/loginserver/AccountBook.h"

namespace torvane::sim {

// A frame as the login server sends it: "#", the encoded header, the body, "!".
std::string MakeReplyFrame(const TMsgHeader& header, std::string_view encodedBody = {});

class TLoginRequestHandler {
public:
    // log, when given, receives one line per answered request (never a password).
    TLoginRequestHandler(TAccountBook& book, bool refuseAll, std::ostream* log);

    // data: what a client frame holds between "#" and "!": the counter digit, the 16-character
    // header and the body. Returns the reply frame, or nullopt for a frame that is ignored
    // (malformed, or an ident this server does not serve).
    std::optional<std::string> Handle(std::string_view data);

private:
    // What one request came to: the account it names, and its failure or its reply body.
    struct TOutcome {
        std::string account;
        TFailure failure;
        std::string encodedReplyBody;
    };
    struct TOperation;
    static const TOperation kOperations[];

    TOutcome Register(std::string_view body);
    TOutcome ChangePassword(std::string_view body);
    TOutcome RecoverPassword(std::string_view body);
    void Log(std::string_view what, std::string_view account, std::string_view outcome);

    TAccountBook& book_;
    bool refuseAll_;
    std::ostream* log_;
};

}  // namespace torvane::sim
