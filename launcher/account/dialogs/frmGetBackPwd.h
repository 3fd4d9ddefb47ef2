// Public. The recover-password form. GUI thread only.
#pragma once

#include <optional>

#include "launcher/account/dialogs/AccountForm.h"

namespace torvane {

class TfrmGetBackPwd : public TAccountForm {
public:
    static constexpr std::uint32_t kRequestIntervalMs = 10000;

    // requests and prompts must outlive the form. Runs FormCreate.
    TfrmGetBackPwd(IAccountRequests& requests, IAccountPrompts& prompts,
                   TTickClock clock = SteadyTickCount, QWidget* parent = nullptr);

    // Enables ButtonOK and empties the seven fields; also at every showing. dwOKTick stays,
    // so a quick repeat is still refused.
    void FormCreate();
    void ButtonOKClick() override;

    QLineEdit *EditAccount, *EditBirthDay, *EditQuiz1, *EditAnswer1, *EditQuiz2, *EditAnswer2;
    QLineEdit* EditPassword;  // read-only: the recovered password appears here
    QPushButton *ButtonOK, *btnCancel;
    std::optional<std::uint32_t> dwOKTick;
};

}  // namespace torvane
