/*
 * Checks the login simulator's answers to account operations over one connection. Each Step pairs
 * a request ident and encoded body with the expected reply ident, Recog value and decoded reply
 * text. The steps run in order against one server, so the account registered first carries its
 * password through later changes and recoveries. A second test turns on refuseAll and expects
 * every operation to fail with result::kRefused.
 */
#include <gtest/gtest.h>

#include "launcher/account/EDcode.h"
#include "tests/loginsim/LoginTestClient.h"

namespace torvane::sim {
namespace {

// MakeUserEntry fills the security questions, answers and birthday with fixed values, which the
// recovery steps below must repeat.
std::string RegisterBody(std::string_view account, std::string_view password) {
    const TUserEntry entry = MakeUserEntry(account, password);
    return EncodeMsgBlock(&entry, sizeof entry);
}

struct Step {
    std::string name;
    std::uint16_t ident;
    std::string body;  // encoded
    std::uint16_t replyIdent;
    // 1 on success, otherwise a result:: code for the reason of failure.
    std::int32_t replyRecog;
    std::string replyText;  // decoded body of the reply
};

// One account's life: each step depends on the ones before it.
TEST(LoginSim, AnswersTheAccountOperations) {
    // Change and recover bodies are both tab-separated text encoded the same way; the two names
    // only keep the steps readable.
    const auto change = [](std::string_view text) { return EncodeMsgText(text); };
    const auto recover = change;
    // Password trace: registered as secret, then changed to newpass, so a second change from
    // secret fails. Recovery returns newpass until the last recovery sets fresh, which the final
    // change then uses. Accounts match regardless of case. Recovery text is account, two question
    // and answer pairs, birthday and an optional new password: one matching pair is enough, but
    // the birthday must match.
    const Step steps[] = {
        {"register", kIdentRegisterAccount, RegisterBody("alice", "secret"),
         kIdentRegisterSucceeded, 1, ""},
        {"register again in capitals", kIdentRegisterAccount, RegisterBody("ALICE", "other"),
         kIdentRegisterFailed, result::kAccountTaken, ""},
        {"register without password", kIdentRegisterAccount, RegisterBody("bob", ""),
         kIdentRegisterFailed, result::kInvalidEntry, ""},
        {"register with a bad body", kIdentRegisterAccount, "JIpA|", kIdentRegisterFailed,
         result::kInvalidEntry, ""},
        {"change with the right password", kIdentChangePassword, change("alice\tsecret\tnewpass"),
         kIdentChangePasswordSucceeded, 1, ""},
        {"change with the old password again", kIdentChangePassword, change("alice\tsecret\tx"),
         kIdentChangePasswordFailed, result::kWrongPassword, ""},
        {"change an unknown account", kIdentChangePassword, change("bob\tsecret\tx"),
         kIdentChangePasswordFailed, result::kChangeNoSuchAccount, ""},
        {"change with two fields", kIdentChangePassword, change("alice\tnewpass"),
         kIdentChangePasswordFailed, result::kInvalidChange, ""},
        {"recover with the first answer", kIdentRecoverPassword,
         recover("alice\tpet\tcat\ttest\ttest\t1985/10/14\t"), kIdentRecoverPasswordSucceeded, 1,
         "newpass"},
        {"recover with the second answer", kIdentRecoverPassword,
         recover("Alice\ttest\ttest\tcity\trome\t1985/10/14\t"), kIdentRecoverPasswordSucceeded, 1,
         "newpass"},
        {"recover with a wrong birthday", kIdentRecoverPassword,
         recover("alice\tpet\tcat\tcity\trome\t1990/01/01\t"), kIdentRecoverPasswordFailed,
         result::kWrongBirthDay, ""},
        {"recover with wrong answers", kIdentRecoverPassword,
         recover("alice\tpet\tdog\ttest\ttest\t1985/10/14\t"), kIdentRecoverPasswordFailed,
         result::kWrongAnswers, ""},
        {"recover an unknown account", kIdentRecoverPassword,
         recover("bob\tpet\tcat\tcity\trome\t1985/10/14\t"), kIdentRecoverPasswordFailed,
         result::kRecoverNoSuchAccount, ""},
        {"recover with three fields", kIdentRecoverPassword, recover("alice\tpet\tcat"),
         kIdentRecoverPasswordFailed, result::kInvalidRecover, ""},
        {"recover setting a new password", kIdentRecoverPassword,
         recover("alice\tpet\tcat\ttest\ttest\t1985/10/14\tfresh"), kIdentRecoverPasswordSucceeded,
         1, "fresh"},
        {"change with the recovered password", kIdentChangePassword, change("alice\tfresh\tlast"),
         kIdentChangePasswordSucceeded, 1, ""},
    };
    RunningLoginSim sim;
    LoginTestClient client(sim.Port());
    // ASSERT_TRUE stops at the first missing reply, since later steps depend on earlier ones.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto reply = client.Request(step.ident, step.body);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->header.Ident, step.replyIdent);
        EXPECT_EQ(reply->header.Recog, step.replyRecog);
        // Failure replies are expected to carry an empty body; only a successful recovery returns
        // text, the password.
        EXPECT_EQ(DecodeMsgText(reply->body), step.replyText);
    }
}

TEST(LoginSim, RefusesEverythingWhenAskedTo) {
    TLoginSimOptions options;
    options.refuseAll = true;
    RunningLoginSim sim(options);
    LoginTestClient client(sim.Port());
    // Each body has the field count its operation takes, so refuseAll is the only expected cause
    // of failure.
    const struct {
        std::uint16_t ident, replyIdent;
        std::string body;
    } cases[] = {
        {kIdentRegisterAccount, kIdentRegisterFailed, RegisterBody("carol", "secret")},
        {kIdentChangePassword, kIdentChangePasswordFailed, EncodeMsgText("carol\ta\tb")},
        {kIdentRecoverPassword, kIdentRecoverPasswordFailed, EncodeMsgText("carol\t\t\t\t\t\t")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        const auto reply = client.Request(c.ident, c.body);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->header.Ident, c.replyIdent);
        EXPECT_EQ(reply->header.Recog, result::kRefused);
    }
}

}  // namespace
}  // namespace torvane::sim
