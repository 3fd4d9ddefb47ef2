// Public. The recover-password form. GUI thread only.
#pragma once

#include <QDialog>
#include <optional>

#include "launcher/account/dialogs/AccountPrompts.h"

class QLineEdit;
class QPushButton;

namespace torvane {

class IAccountRequests;

class TfrmGetBackPwd : public QDialog {
public:
    static constexpr std::uint32_t kRequestIntervalMs = 10000;

    // requests and prompts must outlive the form. Runs FormCreate.
    TfrmGetBackPwd(IAccountRequests& requests, IAccountPrompts& prompts,
                   TTickClock clock = SteadyTickCount, QWidget* parent = nullptr);

    // Enables ButtonOK and empties the seven fields.
    void FormCreate();
    void ButtonOKClick();

    QLineEdit *EditAccount, *EditBirthDay, *EditQuiz1, *EditAnswer1, *EditQuiz2, *EditAnswer2;
    QLineEdit* EditPassword;  // read-only: the recovered password appears here
    QPushButton *ButtonOK, *btnCancel;
    std::optional<std::uint32_t> dwOKTick;

private:
    IAccountRequests& requests_;
    IAccountPrompts& prompts_;
    TTickClock clock_;
};

}  // namespace torvane
