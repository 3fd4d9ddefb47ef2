/*
 * Tests the account dialogs end to end. AccountDialogsOnline wires the dialogs, requests, reply
 * dispatcher and a real login connection to a running login simulator. It walks one account
 * through registration, a duplicate registration, a password change and a recovery, checking each
 * message box and the dialog's state when the box appears. A second test sends a registration to a
 * loopback peer and compares the received record byte for byte with PackUserEntry. A third checks
 * the fixed hint box.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "launcher/account/EDcode.h"
#include "launcher/account/connection/AccountReplyDispatcher.h"
#include "launcher/account/dialogs/AccountDialogs.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "tests/account_dialogs/DialogTestSupport.h"
#include "tests/account_login/LoginTestSupport.h"
#include "tests/loginsim/LoginTestClient.h"

namespace torvane {
namespace {

namespace pt = protected_text;
using test::RunEventsUntil;

// Decodes a protected text so it can be compared with the captions the dialogs show.
std::string T(std::string_view protectedText) {
    return DecodeProtectedText(protectedText);
}

// The dialogs against the login server simulator, through the real connection.
class AccountDialogsOnline : public ::testing::Test {
protected:
    // Each test body starts only after the connection reports connected, or the expectation fails.
    AccountDialogsOnline() {
        connection.Connect("127.0.0.1", sim.Port());
        EXPECT_TRUE(RunEventsUntil([&] { return connection.Connected(); }));
    }
    // Replies arrive asynchronously, so the event loop runs until at least count boxes have been
    // recorded.
    void WaitForBox(std::size_t count) {
        ASSERT_TRUE(RunEventsUntil([&] { return prompts.prompts.size() >= count; }));
    }

    // First: widgets and sockets need the application from their construction on.
    QApplication& app = test::TestApp();
    sim::RunningLoginSim sim;
    test::ManualClock clock;
    test::RecordingPrompts prompts;
    TuClientSocket socket;
    test::RecordingStatus status;
    // The lambda captures this and reaches connection only when called. It may therefore name a
    // member that is constructed after it.
    TAccountRequests requests{[this](std::string_view m) { connection.SendToLoginServer(m); }};
    // The dialogs read time from the manual clock, so the test moves time forward instead of
    // waiting.
    TAccountDialogs dialogs{requests, &prompts, clock.Clock()};
    TAccountReplyDispatcher dispatcher{requests, dialogs};
    TLoginConnection connection{socket, status, dispatcher};
};

TEST_F(AccountDialogsOnline, RegisterChangeAndRecoverAnAccount) {
    TFrmNewAccount& reg = dialogs.FrmNewAccount();
    reg.Initializa();
    reg.show();
    reg.EditAccount->setText("Player1");
    reg.EditPassword->setText("first");
    reg.EditConfirm->setText("first");
    reg.EditQuiz1->setText("pet");
    reg.EditAnswer1->setText("cat");
    bool visibleAtBox = false;
    prompts.onPrompt = [&] { visibleAtBox = reg.isVisible(); };
    reg.ButtonOKClick();
    WaitForBox(1);
    EXPECT_EQ(prompts.prompts[0].caption, T(pt::kRegisterOkCaption));
    EXPECT_TRUE(visibleAtBox);  // the box first, then the dialog closes
    EXPECT_FALSE(reg.isVisible());

    // Time between two clicks of one dialog is made by moving the manual clock ahead.
    clock.now += 5000;
    reg.ButtonOKClick();  // the same account again
    WaitForBox(2);
    EXPECT_EQ(prompts.prompts[1].caption, T(pt::kRegisterTakenCaption));
    // The account was typed as "Player1" but appears lowered in the box. The wire test shows the
    // dialog lowers it before sending.
    EXPECT_NE(prompts.prompts[1].text.find("player1"), std::string::npos);

    TFRMChangePWD& change = dialogs.FRMChangePWD();
    change.show();
    change.EditAccount->setText("player1");
    change.EditPassword->setText("wrong");
    change.EditNewPassword->setText("second");
    change.EditConfirm->setText("second");
    bool enabledAtBox = false;
    prompts.onPrompt = [&] { enabledAtBox = change.ButtonOK->isEnabled(); };
    change.ButtonOKClick();
    // The button is disabled as soon as the request is sent, before any reply.
    EXPECT_FALSE(change.ButtonOK->isEnabled());
    WaitForBox(3);
    EXPECT_EQ(prompts.prompts[2].caption, T(pt::kChangePwdWrongCaption));
    EXPECT_TRUE(enabledAtBox);  // 507 enables the button before its box

    clock.now += 5000;
    change.EditPassword->setText("first");
    prompts.onPrompt = [&] { visibleAtBox = change.isVisible(); };
    change.ButtonOKClick();
    WaitForBox(4);
    EXPECT_EQ(prompts.prompts[3].caption, T(pt::kChangePwdOkCaption));
    EXPECT_EQ(prompts.prompts[3].text, T(pt::kChangePwdOkText));
    EXPECT_FALSE(visibleAtBox);  // 506 closes the dialog before its box
    EXPECT_FALSE(change.ButtonOK->isEnabled());

    TfrmGetBackPwd& getBack = dialogs.frmGetBackPwd();
    getBack.EditAccount->setText("player1");
    // This is the birth day that registration sent after Initializa, per the record expected by
    // the wire test.
    getBack.EditBirthDay->setText("1985/10/14");
    getBack.EditQuiz1->setText("pet");
    getBack.EditAnswer1->setText("cat");
    QString passwordAtBox;
    prompts.onPrompt = [&] { passwordAtBox = getBack.EditPassword->text(); };
    getBack.ButtonOKClick();
    WaitForBox(5);
    EXPECT_EQ(prompts.prompts[4].caption, T(pt::kGetBackOkCaption));
    // The recovered password is the one set by the change. It is already in EditPassword when the
    // box shows.
    EXPECT_EQ(passwordAtBox, "second");
    EXPECT_FALSE(getBack.ButtonOK->isEnabled());

    clock.now += 10000;
    getBack.EditAnswer1->setText("dog");
    getBack.ButtonOKClick();
    WaitForBox(6);
    EXPECT_EQ(prompts.prompts[5].caption, T(pt::kGetBackWrongCaption));
    EXPECT_TRUE(prompts.prompts[5].errorIcon);
    // After a failed recovery the button is enabled again. After the successful one it stayed
    // disabled.
    EXPECT_TRUE(getBack.ButtonOK->isEnabled());
}

TEST(AccountDialogsWire, SendTheExactAccountRecord) {
    test::TestApp();
    // The peer only records raw bytes and sends no reply, so only the outgoing frame is checked.
    test::LoopbackPeer peer;
    TuClientSocket socket;
    test::RecordingStatus status;
    test::RecordingReplies replies;
    TLoginConnection connection{socket, status, replies};
    TAccountRequests requests{[&](std::string_view m) { connection.SendToLoginServer(m); }};
    test::RecordingPrompts prompts;
    TAccountDialogs dialogs{requests, &prompts};
    connection.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(RunEventsUntil([&] { return connection.Connected(); }));

    TFrmNewAccount& reg = dialogs.FrmNewAccount();
    reg.Initializa();
    reg.EditAccount->setText("MixedCase");
    reg.EditPassword->setText("Secret");
    reg.EditConfirm->setText("Secret");
    reg.EditYourName->setText("\xE5\xBC\xA0\xE4\xB8\x89");
    reg.ButtonOKClick();
    // The '!' ends the frame, so once it arrives the whole request is in received.
    ASSERT_TRUE(RunEventsUntil([&] { return peer.received.find('!') != std::string::npos; }));

    const std::string& frame = peer.received;
    // The frame layout is '#', one more character, a 16-character header, the body, and a closing
    // '!'.
    ASSERT_EQ(frame.substr(0, 2), "#0");
    EXPECT_EQ(DecodeMsgHeader(frame.substr(2, 16)).Ident, kIdentRegisterAccount);
    // The 19 bytes left out are the 18 leading characters and the final '!'.
    const std::string body = frame.substr(18, frame.size() - 19);
    EXPECT_EQ(body.size(), Encoded6BitLength(sizeof(TUserEntry)));
    TUserEntry received{};
    DecodeMsgBlock(body, &received, sizeof received);
    TNewAccountFields expected;
    expected.Account = "mixedcase";
    expected.Password = "Secret";
    expected.UserName = "\xE5\xBC\xA0\xE4\xB8\x89";
    // No birth day was typed, so the expected value is the one Initializa filled in.
    expected.BirthDay = "1985/10/14";
    const TUserEntry packed = PackUserEntry(expected);
    EXPECT_EQ(received.sAccount.Text(), "mixedcase");
    // Comparing the whole record catches any difference in layout, including the zero fill behind
    // short strings.
    EXPECT_EQ(std::memcmp(&received, &packed, sizeof packed), 0);
}

}  // namespace
}  // namespace torvane

namespace torvane {
namespace {

// Checks the box's fixed texts, frame and label layout, and that each button closes it with its
// own result.
TEST(FrmMessageBox, ShowsItsHintAndClosesWithItsResults) {
    test::TestApp();
    TFrmMessageBox box;
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.LabelHintMsg->text(), "此功能暂未开放！！！");
    EXPECT_EQ(box.LabelTitle->text(), "信息提示");
    EXPECT_TRUE(box.LabelHintMsg->wordWrap());
    EXPECT_EQ(box.LabelHintMsg->alignment(), Qt::AlignCenter);
    box.show();
    box.btnOK->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
    box.show();
    box.btnCancel->click();
    EXPECT_EQ(box.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace torvane
