#include "launcher/account/dialogs/FRMChangePWD.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "launcher/account/connection/AccountRequests.h"
#include "launcher/account/dialogs/AccountFormFields.h"

namespace torvane {

TFRMChangePWD::TFRMChangePWD(IAccountRequests& requests, IAccountPrompts& prompts, TTickClock clock,
                             QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint),
      requests_(requests),
      prompts_(prompts),
      clock_(std::move(clock)) {
    setObjectName("FRMChangePWD");
    setWindowTitle("修改密码");
    setFixedSize(268, 177);
    auto* grid = new QGridLayout;
    EditAccount = AddField(this, grid, 0, {"EditAccount", "游戏帐号", 10});
    EditPassword = AddField(this, grid, 1, {"EditPassword", "原来密码", 10, true});
    EditNewPassword = AddField(this, grid, 2, {"EditNewPassword", "新的密码", 10, true});
    EditConfirm = AddField(this, grid, 3, {"EditConfirm", "", 10, true});
    ButtonOK = AddButton(this, "ButtonOK", "确定");
    btnCancel = AddButton(this, "btnCancel", "取消");
    grid->addWidget(ButtonOK, 4, 0);
    grid->addWidget(btnCancel, 4, 1);
    setLayout(grid);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRMChangePWD::Refuse(const char* message, QLineEdit* focus) {
    prompts_.HintBox(message);
    focus->setFocus();
}

void TFRMChangePWD::ButtonOKClick() {
    const std::uint32_t now = clock_();
    if (WithinInterval(dwOKTick, now, kRequestIntervalMs)) {
        prompts_.HintBox("请稍候再点确定！！！");
        return;
    }
    const QString account = TrimmedText(EditAccount);
    const QString password = TrimmedText(EditPassword);
    const QString newPassword = TrimmedText(EditNewPassword);
    if (account.isEmpty()) return Refuse("登录帐号输入不正确！！！", EditAccount);
    if (password.isEmpty()) return Refuse("旧密码输入不正确！！！", EditPassword);
    if (newPassword.size() < 4) return Refuse("新密码位数小于四位！！！", EditAccount);
    if (EditNewPassword->text() != EditConfirm->text()) {
        return Refuse("二次输入的密码不匹配！！！", EditNewPassword);
    }
    requests_.SendChgPw(Utf8(account), Utf8(password), Utf8(newPassword));
    dwOKTick = now;
    ButtonOK->setEnabled(false);
}

}  // namespace torvane
