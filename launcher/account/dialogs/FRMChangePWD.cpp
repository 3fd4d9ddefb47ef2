/*
 * The change-password form: it has four field rows, and OK checks them, sends SendChgPw and then
 * disables itself. dwOKTick holds the time of the last request, so another request within
 * kRequestIntervalMs only shows a hint.
 */
#include "launcher/account/dialogs/FRMChangePWD.h"

#include <QLineEdit>
#include <QPushButton>

#include "launcher/account/connection/AccountRequests.h"

namespace torvane {

TFRMChangePWD::TFRMChangePWD(IAccountRequests& requests, IAccountPrompts& prompts, TTickClock clock,
                             QWidget* parent)
    : TAccountForm({"FRMChangePWD", "修改密码", {268, 177}}, requests, prompts, std::move(clock),
                   parent) {
    EditAccount = AddFieldRow({"EditAccount", "游戏帐号", 10});
    EditPassword = AddFieldRow({"EditPassword", "原来密码", 10, true});
    EditNewPassword = AddFieldRow({"EditNewPassword", "新的密码", 10, true});
    EditConfirm = AddFieldRow({"EditConfirm", "确认密码", 10, true});
    ButtonOK = AddButton(this, "ButtonOK", "确定");
    btnCancel = AddButton(this, "btnCancel", "取消");
    AddButtonRow(ButtonOK, btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRMChangePWD::Reset() {
    for (QLineEdit* edit : {EditAccount, EditPassword, EditNewPassword, EditConfirm}) edit->clear();
    ButtonOK->setEnabled(true);
}

void TFRMChangePWD::ButtonOKClick() {
    const std::uint32_t now = clock_();
    // dwOKTick is set only once a request is sent, so a click refused for bad input does not start
    // the interval.
    if (WithinInterval(dwOKTick, now, kRequestIntervalMs)) {
        prompts_.HintBox("请稍候再点确定！！！");
        return;
    }
    const QString account = TrimmedText(EditAccount);
    const QString password = TrimmedText(EditPassword);
    const QString newPassword = TrimmedText(EditNewPassword);
    if (account.isEmpty()) return HintAt(EditAccount, "登录帐号输入不正确！！！");
    if (password.isEmpty()) return HintAt(EditPassword, "旧密码输入不正确！！！");
    // size counts UTF-16 units of the trimmed new password.
    if (newPassword.size() < 4) return HintAt(EditAccount, "新密码位数小于四位！！！");
    // The confirmation compares the untrimmed texts of both fields.
    if (EditNewPassword->text() != EditConfirm->text()) {
        return HintAt(EditNewPassword, "二次输入的密码不匹配！！！");
    }
    requests_.SendChgPw(Utf8(account), Utf8(password), Utf8(newPassword));
    dwOKTick = now;
    // OK stays disabled until Reset runs or a reply with the reEnableOK effect re-enables it.
    ButtonOK->setEnabled(false);
}

}  // namespace torvane
