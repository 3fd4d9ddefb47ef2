/*
 * The registration form. Each field's byte limit is taken from the capacity of the matching
 * TUserEntry field. OK checks the account and password and packs all nine editable fields into a
 * record. It then sends the record with SendUpdateAccount. A click within kRequestIntervalMs of
 * the last request is silently ignored.
 */
#include "launcher/account/dialogs/FrmNewAccount.h"

#include <QLineEdit>
#include <QPushButton>

#include "launcher/account/UserEntry.h"
#include "launcher/account/connection/AccountRequests.h"

namespace torvane {
namespace {

// The bytes a field of the account record holds: what a form field may take.
template <std::size_t Capacity>
constexpr int Room(TWireShortString<Capacity> TUserEntry::*) {
    // Template deduction reads Capacity from the member pointer's type, so each form limit follows
    // the record's declaration; for example, a member of type TWireShortString<10> gives 10.
    return static_cast<int>(Capacity);
}

}  // namespace

TFrmNewAccount::TFrmNewAccount(IAccountRequests& requests, IAccountPrompts& prompts,
                               TTickClock clock, QWidget* parent)
    : TAccountForm({"FrmNewAccount",
                    "注册新帐号",
                    {268, 367},
                    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint},
                   requests, prompts, std::move(clock), parent) {
    EditAccount = AddFieldRow({"EditAccount", "注册帐号", 10, false,
                               "[用户]也称：帐户,帐号,ID可以是字符,数字的组合,ID必须至少有4位。",
                               Room(&TUserEntry::sAccount)});
    EditPassword = AddFieldRow({"EditPassword", "帐号密码", 10, true,
                                "您的密码可以是字符及数字的组合，密码的最少长度是4位。",
                                Room(&TUserEntry::sPassword)});
    EditConfirm = AddFieldRow({"EditConfirm", "确认密码", 10, true, "再次输入密码以确认。",
                               Room(&TUserEntry::sPassword)});
    EditYourName = AddFieldRow({"EditYourName", "你的名字", 10, false,
                                "请输入您的全名，请正确输入,这是你找回密码的依据之一。",
                                Room(&TUserEntry::sUserName)});
    EditBirthDay = AddFieldRow({"EditBirthDay", "你的生日", 10, false,
                                "请输入您的生日例如：1981/02/22 这是你找回密码的依据之一。",
                                Room(&TUserEntry::sBirthDay)});
    EditQuiz1 = AddFieldRow({"EditQuiz1", "问题  一", 10, false,
                             "请输入一个找回密码的提示问题,这是你找回密码的依据之一.",
                             Room(&TUserEntry::sQuiz)});
    EditAnswer1 = AddFieldRow({"EditAnswer1", "答案  一", 10, false, "请输入上面问题的答案。",
                               Room(&TUserEntry::sAnswer)});
    EditQuiz2 = AddFieldRow({"EditQuiz2", "问题  二", 20, false,
                             "请输入第二个密码提示问题,这是你找回密码的依据之一.",
                             Room(&TUserEntry::sQuiz2)});
    EditAnswer2 = AddFieldRow({"EditAnswer2", "答案  二", 10, false, "请输入上面问题的答案。",
                               Room(&TUserEntry::sAnswer2)});
    EditEMail = AddFieldRow({"EditEMail", "邮箱地址", 255, false,
                             "请输入您的EMAIL地址便于与您联系。", Room(&TUserEntry::sEMail)});
    // EditPoer has no byte capacity, so only its 10-character limit applies. It is filled in and
    // disabled, and it is not among the fields sent.
    EditPoer = AddFieldRow({"EditPoer", "身份证号", 10, false, "请输入您个人的身份证件号码。"});
    EditPoer->setText("0123456");
    EditPoer->setEnabled(false);
    ButtonOK = AddButton(this, "ButtonOK", "注册");
    clButton = AddButton(this, "clButton", "关闭");
    AddButtonRow(ButtonOK, clButton);
    connect(clButton, &QPushButton::clicked, this, &QDialog::close);
}

// The server info is not used. The nine editable fields are emptied and the birthday gets a preset
// value. EditPoer keeps the text set in the constructor.
void TFrmNewAccount::Initializa(const TServerInfo* /*AServerInfo*/) {
    for (QLineEdit* edit : {EditAccount, EditPassword, EditConfirm, EditYourName, EditQuiz1,
                            EditAnswer1, EditQuiz2, EditAnswer2, EditEMail}) {
        edit->clear();
    }
    EditBirthDay->setText("1985/10/14");
}

// Unlike HintAt, this sets the focus first and uses a message box without an error icon.
void TFrmNewAccount::Refuse(QLineEdit* field, const char* message) {
    field->setFocus();
    prompts_.MessageBox("提示信息", message, false);
}

void TFrmNewAccount::ButtonOKClick() {
    const std::uint32_t now = clock_();
    // lastRequestTick_ changes only after a send, so refused input never starts the interval.
    if (WithinInterval(lastRequestTick_, now, kRequestIntervalMs)) return;
    const QString account = TrimmedText(EditAccount);
    const QString password = TrimmedText(EditPassword);
    // The checks stop at the first failure, and they use trimmed text: "  abc " trims to three
    // characters and is refused.
    if (account.isEmpty()) return Refuse(EditAccount, "账号必须输入！");
    if (account.size() < 4) return Refuse(EditAccount, "账号长度必须大于4位！");
    if (password.isEmpty()) return Refuse(EditPassword, "密码不可为空！");
    if (password.size() < 4) return Refuse(EditPassword, "密码长度必须大于4位！");
    if (EditConfirm->text() != EditPassword->text()) {
        return Refuse(EditConfirm, "两次密码输入不一致！");
    }
    // The record is built from the fields' untrimmed texts, in the member order of
    // TNewAccountFields.
    const TNewAccountFields fields{
        Utf8(EditAccount->text()),  Utf8(EditPassword->text()), Utf8(EditYourName->text()),
        Utf8(EditBirthDay->text()), Utf8(EditQuiz1->text()),    Utf8(EditAnswer1->text()),
        Utf8(EditQuiz2->text()),    Utf8(EditAnswer2->text()),  Utf8(EditEMail->text())};
    requests_.SendUpdateAccount(PackUserEntry(fields));
    // Unlike in the change-password form, OK stays enabled after a request.
    lastRequestTick_ = now;
}

}  // namespace torvane
