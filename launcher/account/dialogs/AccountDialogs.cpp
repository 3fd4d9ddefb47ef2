/*
 * Owns the three account forms and the prompts they share. Each form is reset, placed by the
 * caller's function and then shown modally. The login server's replies are carried out on the
 * forms. When no prompts are given, a TModalPrompts is built over the FrmMessageBox member; that
 * member is declared before the private members, so it already exists at that point.
 */
#include "launcher/account/dialogs/AccountDialogs.h"

#include <QLineEdit>
#include <QPushButton>

namespace torvane {
namespace {

int ShowPlaced(QDialog& dialog, const TPlaceDialog& place) {
    // An empty place function leaves the dialog where it is.
    if (place) place(dialog);
    return dialog.exec();
}

}  // namespace

TAccountDialogs::TAccountDialogs(IAccountRequests& requests, IAccountPrompts* prompts,
                                 TTickClock clock)
    : ownPrompts_(prompts ? nullptr : std::make_unique<TModalPrompts>(FrmMessageBox)),
      prompts_(prompts ? *prompts : *ownPrompts_),
      changePwd_(std::make_unique<TFRMChangePWD>(requests, prompts_, clock)),
      newAccount_(std::make_unique<TFrmNewAccount>(requests, prompts_, clock)),
      getBackPwd_(std::make_unique<TfrmGetBackPwd>(requests, prompts_, clock)) {}

TAccountDialogs::~TAccountDialogs() = default;

int TAccountDialogs::ShowRegister(const TPlaceDialog& place, const TServerInfo* serverInfo) {
    newAccount_->Initializa(serverInfo);
    return ShowPlaced(*newAccount_, place);
}

int TAccountDialogs::ShowChangePassword(const TPlaceDialog& place) {
    changePwd_->Reset();
    return ShowPlaced(*changePwd_, place);
}

int TAccountDialogs::ShowGetBackPassword(const TPlaceDialog& place) {
    getBackPwd_->FormCreate();
    return ShowPlaced(*getBackPwd_, place);
}

void TAccountDialogs::PresentLoginReply(const TLoginReplyAction& action) {
    // EffectBeforeBox sets the order: the effect runs either before the modal box opens or only
    // after the user closes it.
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
        // reSetPassword always writes into the get-back form, whatever form Dialog names.
        case reSetPassword:
            getBackPwd_->EditPassword->setText(QString::fromStdString(action.Password));
            break;
    }
}

}  // namespace torvane
