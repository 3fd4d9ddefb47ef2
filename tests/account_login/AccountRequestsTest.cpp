/*
 * Tests the outbound side of the account requests. PackUserEntry turns the registration fields
 * into the fixed TUserEntry record, trimming or lowering some fields and fitting each to its byte
 * capacity. The three encoders wrap that record, or tab-joined texts, in a message header plus an
 * encoded body. TAccountRequests passes each encoded frame to its send callback and remembers the
 * last registered account.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/account/EDcode.h"
#include "launcher/account/UserEntry.h"
#include "launcher/account/connection/AccountRequests.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

// The sample fields carry blanks, tabs, line breaks and mixed case, so each assertion shows which
// fields are trimmed or lowered.
TNewAccountFields SampleFields() {
    TNewAccountFields f;
    f.Account = " MixedCase_1 ";
    f.Password = "Pass word";
    f.UserName = "\xE5\xBC\xA0\xE4\xB8\x89";  // a Chinese name
    f.BirthDay = "1985/10/14";
    f.Quiz1 = " pet ";
    f.Answer1 = " cat ";
    f.Quiz2 = "city";
    f.Answer2 = "\trome\r\n";
    f.EMail = "  me@example.org ";
    return f;
}

TEST(AccountRequests, PacksTheRegistrationRecord) {
    const TUserEntry ue = PackUserEntry(SampleFields());
    EXPECT_EQ(ue.sAccount.Text(), " mixedcase_1 ");  // letters lowered, not trimmed
    EXPECT_EQ(ue.sPassword.Text(), "Pass word");
    EXPECT_EQ(ue.sUserName.Text(), platform::Utf8ToAnsi("\xE5\xBC\xA0\xE4\xB8\x89"));
    // sSSNo gets a fixed text that does not come from any field.
    EXPECT_EQ(ue.sSSNo.Text(), "650101-1455111");
    EXPECT_EQ(ue.sPhone.Text(), "");
    EXPECT_EQ(ue.sQuiz.Text(), " pet ");
    // The quiz keeps its blanks while the answer is trimmed.
    EXPECT_EQ(ue.sAnswer.Text(), "cat");
    EXPECT_EQ(ue.sEMail.Text(), "me@example.org");
    EXPECT_EQ(ue.sQuiz2.Text(), "city");
    // Tabs and CR/LF count as blanks when trimming.
    EXPECT_EQ(ue.sAnswer2.Text(), "rome");
    EXPECT_EQ(ue.sBirthDay.Text(), "1985/10/14");
    EXPECT_EQ(ue.sMobilePhone.Text(), "");
    EXPECT_EQ(static_cast<int>(ue.wIDDay), 0);
    EXPECT_EQ(static_cast<int>(ue.nIDMinute), 0);
    // Every byte not written is zero.
    TUserEntry expected{};
    expected.sAccount.Assign(" mixedcase_1 ");
    expected.sPassword.Assign("Pass word");
    expected.sUserName.Assign(platform::Utf8ToAnsi("\xE5\xBC\xA0\xE4\xB8\x89"));
    expected.sSSNo.Assign("650101-1455111");
    expected.sQuiz.Assign(" pet ");
    expected.sAnswer.Assign("cat");
    expected.sEMail.Assign("me@example.org");
    expected.sQuiz2.Assign("city");
    expected.sAnswer2.Assign("rome");
    expected.sBirthDay.Assign("1985/10/14");
    // Comparing the raw bytes of the whole record proves that everything not assigned, padding
    // included, is zero.
    EXPECT_EQ(std::memcmp(&ue, &expected, sizeof ue), 0);
}

TEST(AccountRequests, CutsTwoByteTextsAtAWholeCharacter) {
    TNewAccountFields f = SampleFields();
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "\xE9\x97\xAE";  // twenty two-byte characters
    // Ten characters make twenty code-page bytes and fill sUserName exactly.
    f.UserName = twenty.substr(0, 30);                      // ten of them
    // Twenty characters are cut to the first ten, which is 20 bytes.
    f.Quiz2 = twenty;
    f.Answer1 = twenty.substr(0, 21);  // seven: 14 bytes for a field of 12
    // Seven characters would need 14 bytes in a 12-byte field, so only six fit, giving 12 bytes.
    const TUserEntry ue = PackUserEntry(f);
    EXPECT_EQ(ue.sUserName.Length, 20);
    EXPECT_EQ(ue.sQuiz2.Length, 20);
    EXPECT_EQ(ue.sQuiz2.Text(), platform::Utf8ToAnsi(twenty.substr(0, 30)));
    EXPECT_EQ(ue.sAnswer.Length, 12);
}

TEST(AccountRequests, EncodesTheThreeMessages) {
    const TUserEntry ue = PackUserEntry(SampleFields());
    const struct {
        const char* name;
        std::string message;
        std::uint16_t ident;
        std::string body;  // decoded
    } cases[] = {
        {"register", EncodeRegisterMessage(ue), kIdentRegisterAccount,
         std::string(reinterpret_cast<const char*>(&ue), sizeof ue)},
        {"change password", EncodeChangePasswordMessage("acct", "old", "new"), kIdentChangePassword,
         "acct\told\tnew"},
        {"recover password",
         EncodeGetBackPasswordMessage({"acct", "q1", "a1", "q2", "a2", "1985/10/14", ""}),
         kIdentRecoverPassword, "acct\tq1\ta1\tq2\ta2\t1985/10/14\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMsgHeader header = DecodeMsgHeader(c.message);
        EXPECT_EQ(header, MakeMsgHeader(c.ident, 0, 0, 0, 0));
        std::string body(c.body.size(), '\0');
        // The header takes the first 16 characters; the rest decodes to exactly the expected body
        // length, so a longer or shorter body fails the comparison.
        DecodeMsgBlock(std::string_view(c.message).substr(16), body.data(), body.size());
        EXPECT_EQ(body, c.body);
    }
}

// NewAccount keeps the account from the last registration even after another request is sent, in
// its packed form: lowered but not trimmed.
TEST(AccountRequests, RemembersTheLastRegisteredAccount) {
    std::vector<std::string> sent;
    TAccountRequests requests([&](std::string_view frame) { sent.emplace_back(frame); });
    requests.SendUpdateAccount(PackUserEntry(SampleFields()));
    requests.SendChgPw("a", "b", "c");
    EXPECT_EQ(requests.NewAccount(), " mixedcase_1 ");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(DecodeMsgHeader(sent[1]).Ident, kIdentChangePassword);
}

}  // namespace
}  // namespace torvane
