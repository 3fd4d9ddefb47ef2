/*
 * Exercises the registration, password-change and password-recovery dialogs through their public
 * edit fields and OK handlers, with fakes in place of the network senders, the message boxes and
 * the tick clock. Each test builds a dialog against the fixture's RecordingRequests,
 * RecordingPrompts and ManualClock. It fills fields, calls ButtonOKClick, and then checks what was
 * sent, which prompt appeared, where focus went and whether OK stayed enabled. Field limits are
 * probed by inserting text the way typing or pasting does, so a refused insert leaves the field
 * empty. Advancing clock.now by hand lets the repeat-click guards be tested at their exact tick
 * boundary.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "launcher/account/UserEntry.h"
#include "launcher/account/connection/AccountRequests.h"
#include "launcher/account/connection/AnsiText.h"
#include "launcher/account/dialogs/AccountDialogs.h"
#include "launcher/account/dialogs/FRMChangePWD.h"
#include "launcher/account/dialogs/FrmNewAccount.h"
#include "launcher/account/dialogs/frmGetBackPwd.h"
#include "tests/account_dialogs/DialogTestSupport.h"

namespace torvane {
namespace {

using test::RecordingPrompts;

// Stands in for the controller's senders.
struct RecordingRequests : IAccountRequests {
    // Every record passed to SendUpdateAccount, in call order, so tests can count sends and read
    // the packed fields back.
    std::vector<TUserEntry> registered;
    // One entry per SendChgPw call, holding account, old password and new password, so a whole
    // call compares in one EXPECT_EQ.
    std::vector<std::array<std::string, 3>> changes;
    std::vector<TGetBackPasswordFields> getBacks;
    void SendUpdateAccount(const TUserEntry& ue) override { registered.push_back(ue); }
    void SendChgPw(const std::string& a, const std::string& p, const std::string& n) override {
        changes.push_back({a, p, n});
    }
    void SendGetBackPassword(const TGetBackPasswordFields& f) override { getBacks.push_back(f); }
};

// gtest builds a fresh fixture for each test, so the recorders start empty and the clock starts at
// its initial tick every time.
class AccountForms : public ::testing::Test {
protected:
    // Runs the shared application set-up before any test body constructs a dialog.
    AccountForms() { test::TestApp(); }
    test::ManualClock clock;
    RecordingPrompts prompts;
    RecordingRequests requests;
};

struct TFill {
    QLineEdit* edit;
    QString text;
};

// Sets text programmatically with setText, unlike Typed, which goes through insert as user input
// does.
void Fill(std::initializer_list<TFill> fills) {
    for (const TFill& f : fills) f.edit->setText(f.text);
}

// What the player's typing or pasting leaves in the field.
QString Typed(QLineEdit* edit, const QString& text) {
    edit->clear();
    edit->insert(text);
    return edit->text();
}

// The field takes `limit` characters and refuses one more whole.
void ExpectLimit(QLineEdit* edit, int limit) {
    // One helper serves many fields, so the field's object name is attached to any failure.
    SCOPED_TRACE(edit->objectName().toStdString());
    // With limit 10, ten 'a' are kept, while eleven leave the field empty rather than cut back to
    // ten.
    EXPECT_EQ(Typed(edit, QString(limit, 'a')), QString(limit, 'a'));
    EXPECT_EQ(Typed(edit, QString(limit + 1, 'a')), "");
}

TEST_F(AccountForms, RegistrationFieldsHaveTheirLimitsAndMasks) {
    TFrmNewAccount form(requests, prompts, clock.Clock());
    EXPECT_EQ(form.windowTitle(), "注册新帐号");
    EXPECT_EQ(form.size(), QSize(268, 367));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    const struct {
        QLineEdit* edit;
        int limit;
        bool masked;
    } cases[] = {{form.EditAccount, 10, false},  {form.EditPassword, 10, true},
                 {form.EditConfirm, 10, true},   {form.EditYourName, 10, false},
                 {form.EditBirthDay, 10, false}, {form.EditQuiz1, 10, false},
                 {form.EditAnswer1, 10, false},  {form.EditQuiz2, 20, false},
                 {form.EditAnswer2, 10, false},  {form.EditEMail, 255, false},
                 {form.EditPoer, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        // Disabled fields are not probed. The probe length is capped at 40, so EditEMail's 255 is
        // tested at 40, where the next test shows 41 refused.
        if (c.edit->isEnabled()) ExpectLimit(c.edit, std::min(c.limit, 40));
        EXPECT_EQ(c.edit->echoMode() == QLineEdit::Password, c.masked);
        EXPECT_FALSE(c.edit->hasFrame());
        EXPECT_FALSE(c.edit->toolTip().isEmpty());
    }
    // EditPoer is the one field that is disabled and comes with preset text.
    EXPECT_FALSE(form.EditPoer->isEnabled());
    EXPECT_EQ(form.EditPoer->text(), "0123456");
}

TEST_F(AccountForms, RegistrationFieldsTakeExactlyWhatTheRecordCarries) {
    TFrmNewAccount form(requests, prompts, clock.Clock());
    const struct {
        QLineEdit* edit;
        QString text;
        bool taken;
    } cases[] = {
        {form.EditPassword, "abcdefghijklmnopqrstu", false},  // a pasted 21 are not cut to 10
        {form.EditYourName, "张三李四王五赵六孙七", true},    // 10 characters in 20 bytes
        {form.EditAnswer1, "一二三四五六", true},             // 12 bytes
        {form.EditAnswer1, "一二三四五六七", false},          // 14 bytes, 7 characters
        {form.EditAnswer2, "一二三四五六七", false},
        {form.EditEMail, QString(40, 'm'), true},
        {form.EditEMail, QString(41, 'm'), false},
        {form.EditAccount, "ab😀", false},  // the code page has no such character
    };
    // The limits count code-page bytes, not characters, and text the code page cannot encode is
    // refused rather than replaced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Typed(c.edit, c.text), c.taken ? c.text : "");
    }
    // These are the largest texts accepted above; sending them shows they reach the record uncut.
    Typed(form.EditAccount, "player");
    Typed(form.EditPassword, "secret");
    Typed(form.EditConfirm, "secret");
    Typed(form.EditYourName, "张三李四王五赵六孙七");
    Typed(form.EditAnswer1, "一二三四五六");
    form.ButtonOKClick();
    ASSERT_EQ(requests.registered.size(), 1u);
    // FromAnsiReplacing turns the record's code-page bytes back into UTF-8, so they can be
    // compared with what was typed.
    EXPECT_EQ(FromAnsiReplacing(requests.registered[0].sUserName.Text()), "张三李四王五赵六孙七");
    EXPECT_EQ(FromAnsiReplacing(requests.registered[0].sAnswer.Text()), "一二三四五六");
}

TEST_F(AccountForms, RegistrationResetKeepsOnlyTheExampleBirthday) {
    TFrmNewAccount form(requests, prompts, clock.Clock());
    Fill({{form.EditAccount, "abcd"}, {form.EditEMail, "x@y"}, {form.EditBirthDay, "2000/01/01"}});
    // Initializa clears the typed fields but puts the example birthday back, and EditPoer keeps
    // its preset text.
    form.Initializa();
    EXPECT_EQ(form.EditAccount->text(), "");
    EXPECT_EQ(form.EditEMail->text(), "");
    EXPECT_EQ(form.EditBirthDay->text(), "1985/10/14");
    EXPECT_EQ(form.EditPoer->text(), "0123456");
}

TEST_F(AccountForms, RegistrationStopsAtTheFirstFailureAndFocusesItsField) {
    TFrmNewAccount form(requests, prompts, clock.Clock());
    // Focus only really moves inside an active window, so the focus checks need the dialog shown
    // and activated.
    test::ShowActive(form);
    const struct {
        const char* account;
        const char* password;
        const char* confirm;
        const char* message;
        QLineEdit* focus;
    } cases[] = {
        {"  ", "", "", "账号必须输入！", form.EditAccount},
        {" ab ", "", "", "账号长度必须大于4位！", form.EditAccount},
        {"abcd", " ", "x", "密码不可为空！", form.EditPassword},
        {"abcd", "abc", "abc", "密码长度必须大于4位！", form.EditPassword},
        {"abcd", "abcd", "abcd ", "两次密码输入不一致！", form.EditConfirm},
    };
    // The cases follow the order of the checks, and each passes the earlier ones. Blanks are
    // trimmed first, so "  " counts as empty and " ab " as two letters. The trailing blank in
    // "abcd " is enough for a mismatch, so the confirmation is compared as typed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Focus is parked on an unrelated field first, so the focus recorded at the prompt proves
        // the dialog moved it there.
        form.EditYourName->setFocus();
        Fill({{form.EditAccount, c.account},
              {form.EditPassword, c.password},
              {form.EditConfirm, c.confirm}});
        form.ButtonOKClick();
        ASSERT_FALSE(prompts.prompts.empty());
        EXPECT_EQ(prompts.prompts.back().caption, "提示信息");
        EXPECT_EQ(prompts.prompts.back().text, c.message);
        EXPECT_EQ(prompts.prompts.back().focus, c.focus);  // focus moved before the box
        // A failed check never sends, across all five cases.
        EXPECT_TRUE(requests.registered.empty());
    }
}

TEST_F(AccountForms, RegistrationSendsOnceWithinFiveSeconds) {
    TFrmNewAccount form(requests, prompts, clock.Clock());
    Fill({{form.EditAccount, "NewUser"}, {form.EditPassword, "pass"}, {form.EditConfirm, "pass"}});
    form.ButtonOKClick();
    // 4999 ticks after the first send, a second click is dropped without a send or a prompt.
    clock.now += 4999;
    form.ButtonOKClick();
    EXPECT_EQ(requests.registered.size(), 1u);
    EXPECT_TRUE(prompts.prompts.empty());  // the second click shows nothing
    // At exactly 5000 ticks the guard has passed and a second record is sent.
    clock.now += 1;
    form.ButtonOKClick();
    EXPECT_EQ(requests.registered.size(), 2u);
    // The account is lowered in the record: "NewUser" is sent as "newuser".
    EXPECT_EQ(requests.registered[0].sAccount.Text(), "newuser");
    // Registration leaves OK enabled after sending.
    EXPECT_TRUE(form.ButtonOK->isEnabled());
}

TEST_F(AccountForms, ChangePasswordValidatesThenFocuses) {
    TFRMChangePWD form(requests, prompts, clock.Clock());
    EXPECT_EQ(form.windowTitle(), "修改密码");
    EXPECT_EQ(form.size(), QSize(268, 177));
    for (QLineEdit* e :
         {form.EditAccount, form.EditPassword, form.EditNewPassword, form.EditConfirm}) {
        ExpectLimit(e, 10);
    }
    test::ShowActive(form);
    const struct {
        const char *account, *old, *fresh, *confirm, *message;
        QLineEdit* focus;
    } cases[] = {
        {" ", "old", "abcd", "abcd", "登录帐号输入不正确！！！", form.EditAccount},
        {"acct", "", "abcd", "abcd", "旧密码输入不正确！！！", form.EditPassword},
        {"acct", "old", "abc", "abc", "新密码位数小于四位！！！", form.EditAccount},
        {"acct", "old", "abcd", "abce", "二次输入的密码不匹配！！！", form.EditNewPassword},
    };
    // The prompt records EditConfirm as the focus, yet focus ends on the case's field, so this
    // dialog moves focus only after its hint box returns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        form.EditConfirm->setFocus();
        Fill({{form.EditAccount, c.account},
              {form.EditPassword, c.old},
              {form.EditNewPassword, c.fresh},
              {form.EditConfirm, c.confirm}});
        form.ButtonOKClick();
        ASSERT_FALSE(prompts.prompts.empty());
        EXPECT_EQ(prompts.prompts.back().caption, "");  // the hint form
        EXPECT_EQ(prompts.prompts.back().text, c.message);
        EXPECT_EQ(prompts.prompts.back().focus, form.EditConfirm);  // focus moves after
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
    EXPECT_TRUE(requests.changes.empty());
}

// Blanks around the account and the old password are trimmed before sending.
TEST_F(AccountForms, ChangePasswordSendsTrimmedTextsAndWaits) {
    TFRMChangePWD form(requests, prompts, clock.Clock());
    Fill({{form.EditAccount, " acct "},
          {form.EditPassword, " old "},
          {form.EditNewPassword, "newpw"},
          {form.EditConfirm, "newpw"}});
    form.ButtonOKClick();
    ASSERT_EQ(requests.changes.size(), 1u);
    EXPECT_EQ(requests.changes[0], (std::array<std::string, 3>{"acct", "old", "newpw"}));
    // Unlike registration, this dialog disables OK once it has sent.
    EXPECT_FALSE(form.ButtonOK->isEnabled());
    // Within 4999 ticks, a click shows the wait hint and nothing more is sent.
    clock.now += 4999;
    form.ButtonOKClick();
    EXPECT_EQ(prompts.LastText(), "请稍候再点确定！！！");
    EXPECT_EQ(requests.changes.size(), 1u);
}

TEST_F(AccountForms, GetBackPasswordFieldsAndStart) {
    TfrmGetBackPwd form(requests, prompts, clock.Clock());
    EXPECT_EQ(form.windowTitle(), "找回密码");
    EXPECT_EQ(form.size(), QSize(269, 247));
    const std::pair<QLineEdit*, int> limits[] = {{form.EditAccount, 10}, {form.EditBirthDay, 10},
                                                 {form.EditQuiz1, 20},   {form.EditAnswer1, 12},
                                                 {form.EditQuiz2, 20},   {form.EditAnswer2, 12},
                                                 {form.EditPassword, 10}};
    for (const auto& [edit, limit] : limits) {
        // The read-only password field cannot take typing, so it is not probed.
        if (!edit->isReadOnly()) ExpectLimit(edit, limit);
    }
    EXPECT_TRUE(form.EditPassword->isReadOnly());
    EXPECT_TRUE(form.ButtonOK->isEnabled());
}

TEST_F(AccountForms, TheRecoveredPasswordFieldLooksReadOnly) {
    TfrmGetBackPwd form(requests, prompts, clock.Clock());
    test::ShowActive(form);
    // Pixel (3, 3) lies inside each field's frame; the test only requires the read-only field to
    // render differently from an editable one.
    const QColor readOnly = form.EditPassword->grab().toImage().pixelColor(3, 3);
    const QColor editable = form.EditAccount->grab().toImage().pixelColor(3, 3);
    EXPECT_NE(readOnly, editable);
    EXPECT_EQ(form.EditPassword->focusPolicy(), Qt::NoFocus);
}

TEST_F(AccountForms, ChangeAndRecoverOpenCleanAndEnabledEveryTime) {
    // TAccountDialogs owns both dialogs and hands out references to them, so the state set up
    // below persists until a Show call resets it.
    TAccountDialogs dialogs(requests, &prompts, clock.Clock());
    TFRMChangePWD& change = dialogs.FRMChangePWD();
    TfrmGetBackPwd& recover = dialogs.frmGetBackPwd();
    // Both dialogs are left dirty first: change has sent and disabled OK, and recover holds a
    // password with OK disabled.
    Fill({{change.EditAccount, "acct"},
          {change.EditPassword, "old"},
          {change.EditNewPassword, "newpw"},
          {change.EditConfirm, "newpw"}});
    change.ButtonOKClick();
    recover.EditPassword->setText("recovered");
    recover.ButtonOK->setEnabled(false);
    ASSERT_FALSE(change.ButtonOK->isEnabled());
    std::vector<QString> seen;
    // The placement callback gets each dialog as it opens. It records every line edit's text and
    // checks OK, then queues a reject with a zero timer so that the dialog closes once the event
    // loop runs and the Show call can return.
    const TPlaceDialog inspect = [&](QWidget& dialog) {
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) seen.push_back(edit->text());
        EXPECT_TRUE(dialog.findChild<QPushButton*>("ButtonOK")->isEnabled());
        QTimer::singleShot(0, &dialog, [&dialog] { dynamic_cast<QDialog&>(dialog).reject(); });
    };
    dialogs.ShowChangePassword(inspect);
    dialogs.ShowGetBackPassword(inspect);
    // Eleven empty texts: four from the change dialog and seven from the recovery dialog.
    EXPECT_EQ(seen, std::vector<QString>(11, ""));
    // The earlier send happened at this same tick, so the repeat guard still answers even though
    // OK was re-enabled.
    change.ButtonOKClick();  // the quick-repeat guard stays
    EXPECT_EQ(prompts.LastText(), "请稍候再点确定！！！");
}

TEST_F(AccountForms, ChangePasswordLabelsItsConfirmation) {
    TFRMChangePWD form(requests, prompts, clock.Clock());
    QStringList labels;
    // findChildren returns the labels in creation order, which is the order compared here.
    for (QLabel* label : form.findChildren<QLabel*>()) labels << label->text();
    EXPECT_EQ(labels, (QStringList{"游戏帐号", "原来密码", "新的密码", "确认密码"}));
}

TEST_F(AccountForms, GetBackPasswordValidates) {
    TfrmGetBackPwd form(requests, prompts, clock.Clock());
    test::ShowActive(form);
    const struct {
        const char *account, *quiz1, *birthday, *message;
        QLineEdit* focus;
    } cases[] = {
        {"", "q", "1985/10/14", "帐号输入不正确！！！", form.EditAccount},
        {"acct", "", "1985/10/14", "密码问答输入不正确！！！", form.EditQuiz2},
        {"acct", "q", " ", "出生日期输入不正确！！！", form.EditBirthDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each failed click starts the ten-second wait (see the next test), so the clock jumps
        // past it to let each case reach validation.
        clock.now += 10000;
        // Focus starts on EditQuiz2, so any move to another field is visible.
        form.EditQuiz2->setFocus();
        Fill({{form.EditAccount, c.account},
              {form.EditQuiz1, c.quiz1},
              {form.EditBirthDay, c.birthday}});
        form.ButtonOKClick();
        EXPECT_EQ(prompts.LastText(), c.message);
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
    EXPECT_TRUE(requests.getBacks.empty());
}

TEST_F(AccountForms, GetBackPasswordFailedValidationStillStartsTheWait) {
    TfrmGetBackPwd form(requests, prompts, clock.Clock());
    // This click fails validation at the starting tick, yet it still starts the wait.
    form.ButtonOKClick();  // empty account
    Fill({{form.EditAccount, "acct"},
          {form.EditQuiz1, "pet"},
          {form.EditAnswer1, "cat"},
          {form.EditBirthDay, "1985/10/14"}});
    // 9999 ticks later the guard answers with the ten-second hint and sends nothing; at 10000 the
    // request goes out.
    clock.now += 9999;
    form.ButtonOKClick();
    EXPECT_EQ(prompts.LastText(), "请稍候10秒后再点确定！！！");
    EXPECT_TRUE(requests.getBacks.empty());
    clock.now += 1;
    form.ButtonOKClick();
    ASSERT_EQ(requests.getBacks.size(), 1u);
    const TGetBackPasswordFields& sent = requests.getBacks[0];
    EXPECT_EQ(sent.Quiz1, "pet");
    EXPECT_EQ(sent.Answer1, "cat");
    // Quiz2 and Answer2 were never filled here, yet "test" is sent for both.
    EXPECT_EQ(sent.Quiz2, "test");
    EXPECT_EQ(sent.Answer2, "test");
    EXPECT_EQ(sent.BirthDay, "1985/10/14");
    // OK is disabled after a successful recovery send.
    EXPECT_FALSE(form.ButtonOK->isEnabled());
}

}  // namespace
}  // namespace torvane
