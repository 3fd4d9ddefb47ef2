#include "launcher/account/dialogs/AccountDialogs.h"

#include <QLineEdit>
#include <QPushButton>

namespace torvane {
namespace {

int ShowOver(QDialog& dialog, const QRect& mainWindow) {
    dialog.move(DialogPosition(mainWindow, dialog.size()));
    return dialog.exec();
}

}  // namespace

QPoint DialogPosition(const QRect& mainWindow, const QSize& dialog) {
    return {mainWindow.left() + (mainWindow.width() - dialog.width()) / 2,
            mainWindow.top() + (mainWindow.height() - dialog.height()) / 2};
}

TAccountDialogs::TAccountDialogs(IAccountRequests& requests, IAccountPrompts* prompts,
                                 TTickClock clock)
    : ownPrompts_(prompts ? nullptr : std::make_unique<TModalPrompts>(FrmMessageBox)),
      prompts_(prompts ? *prompts : *ownPrompts_),
      changePwd_(std::make_unique<TFRMChangePWD>(requests, prompts_, clock)),
      newAccount_(std::make_unique<TFrmNewAccount>(requests, prompts_, clock)),
      getBackPwd_(std::make_unique<TfrmGetBackPwd>(requests, prompts_, clock)) {}

TAccountDialogs::~TAccountDialogs() = default;

int TAccountDialogs::ShowRegister(const QRect& mainWindow, const TServerInfo* serverInfo) {
    newAccount_->Initializa(serverInfo);
    return ShowOver(*newAccount_, mainWindow);
}

int TAccountDialogs::ShowChangePassword(const QRect& mainWindow) {
    return ShowOver(*changePwd_, mainWindow);
}

int TAccountDialogs::ShowGetBackPassword(const QRect& mainWindow) {
    return ShowOver(*getBackPwd_, mainWindow);
}

void TAccountDialogs::PresentLoginReply(const TLoginReplyAction& action) {
    if (action.EffectBeforeBox) ApplyEffect(action);
    prompts_.MessageBox(action.Caption, action.Text, action.ErrorIcon);
    if (!action.EffectBeforeBox) ApplyEffect(action);
}

void TAccountDialogs::ApplyEffect(const TLoginReplyAction& action) {
    QDialog* dialog = nullptr;
    QPushButton* ok = nullptr;
    switch (action.Dialog) {
        case adRegister:
            dialog = newAccount_.get();
            ok = newAccount_->ButtonOK;
            break;
        case adChangePassword:
            dialog = changePwd_.get();
            ok = changePwd_->ButtonOK;
            break;
        case adGetBackPassword:
            dialog = getBackPwd_.get();
            ok = getBackPwd_->ButtonOK;
            break;
    }
    switch (action.Effect) {
        case reCloseDialog:
            dialog->close();
            break;
        case reEnableOK:
            ok->setEnabled(true);
            break;
        case reSetPassword:
            getBackPwd_->EditPassword->setText(QString::fromStdString(action.Password));
            break;
    }
}

}  // namespace torvane
