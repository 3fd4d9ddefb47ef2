/*
 * Builds the recover-password form and, on OK, checks the trimmed fields and sends one recovery
 * request through requests_. The constructor lays out seven field rows and the two buttons, then
 * runs FormCreate to reset them. ButtonOKClick refuses a click that comes within
 * kRequestIntervalMs of the last accepted one, using clock_ and dwOKTick. It then sends the
 * request and disables ButtonOK until FormCreate runs again.
 */
#include "launcher/account/dialogs/frmGetBackPwd.h"

#include <QLineEdit>
#include <QPushButton>

#include "launcher/account/connection/AccountRequests.h"

namespace torvane {

TfrmGetBackPwd::TfrmGetBackPwd(IAccountRequests& requests, IAccountPrompts& prompts,
                               TTickClock clock, QWidget* parent)
    : TAccountForm({"frmGetBackPwd", "找回密码", {269, 247}}, requests, prompts, std::move(clock),
                   parent) {
    EditAccount = AddFieldRow({"EditAccount", "游戏帐号", 10});
    EditBirthDay = AddFieldRow({"EditBirthDay", "您的生日", 10});
    EditQuiz1 = AddFieldRow({"EditQuiz1", "问题之一", 20});
    EditAnswer1 = AddFieldRow({"EditAnswer1", "答案之一", 12});
    EditQuiz2 = AddFieldRow({"EditQuiz2", "问题之二", 20});
    EditAnswer2 = AddFieldRow({"EditAnswer2", "答案之二", 12});
    EditPassword = AddFieldRow({"EditPassword", "游戏新密码", 10, false, {}, 0, true});
    ButtonOK = AddButton(this, "ButtonOK", "确定");
    btnCancel = AddButton(this, "btnCancel", "取消");
    AddButtonRow(ButtonOK, btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    FormCreate();
}

void TfrmGetBackPwd::FormCreate() {
    ButtonOK->setEnabled(true);
    for (QLineEdit* edit : {EditAccount, EditBirthDay, EditQuiz1, EditAnswer1, EditQuiz2,
                            EditAnswer2, EditPassword}) {
        edit->clear();
    }
}

void TfrmGetBackPwd::ButtonOKClick() {
    const std::uint32_t now = clock_();
    if (WithinInterval(dwOKTick, now, kRequestIntervalMs)) {
        prompts_.HintBox("请稍候10秒后再点确定！！！");
        return;
    }
    // The tick is stored before any field is checked, so a click refused for an empty account
    // still starts a new 10-second wait.
    dwOKTick = now;
    TGetBackPasswordFields f{Utf8(TrimmedText(EditAccount)), Utf8(TrimmedText(EditQuiz1)),
                             Utf8(TrimmedText(EditAnswer1)), Utf8(TrimmedText(EditQuiz2)),
                             Utf8(TrimmedText(EditAnswer2)), Utf8(TrimmedText(EditBirthDay)),
                             Utf8(TrimmedText(EditPassword))};
    if (f.Account.empty()) return HintAt(EditAccount, "帐号输入不正确！！！");
    // Only all four question and answer fields being empty is refused; for example a filled Quiz1
    // alone passes this check.
    if (f.Quiz1.empty() && f.Answer1.empty() && f.Quiz2.empty() && f.Answer2.empty()) {
        prompts_.HintBox("密码问答输入不正确！！！");
        return;
    }
    if (f.BirthDay.empty()) return HintAt(EditBirthDay, "出生日期输入不正确！！！");
    // Each question or answer left empty is sent as "test", so the request always carries four
    // non-empty strings.
    for (std::string* text : {&f.Quiz1, &f.Answer1, &f.Quiz2, &f.Answer2}) {
        if (text->empty()) *text = "test";
    }
    requests_.SendGetBackPassword(f);
    // Stays disabled after a send, so a second request needs FormCreate first.
    ButtonOK->setEnabled(false);
}

}  // namespace torvane
