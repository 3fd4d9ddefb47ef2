// Public. The registration form: checks the fields and sends the account record.
// GUI thread only.
#pragma once

#include <optional>

#include "launcher/account/dialogs/AccountForm.h"

namespace torvane {

class TServerInfo;

class TFrmNewAccount : public TAccountForm {
public:
    static constexpr std::uint32_t kRequestIntervalMs = 5000;

    // requests and prompts must outlive the form.
    TFrmNewAccount(IAccountRequests& requests, IAccountPrompts& prompts,
                   TTickClock clock = SteadyTickCount, QWidget* parent = nullptr);

    // Empties every field but the birthday, which gets its example date. The server
    // information is not used.
    void Initializa(const TServerInfo* AServerInfo = nullptr);
    void ButtonOKClick() override;

    QLineEdit *EditAccount, *EditPassword, *EditConfirm, *EditYourName, *EditBirthDay;
    QLineEdit *EditQuiz1, *EditAnswer1, *EditQuiz2, *EditAnswer2, *EditEMail, *EditPoer;
    QPushButton *ButtonOK, *clButton;

private:
    void Refuse(QLineEdit* field, const char* message);

    std::optional<std::uint32_t> lastRequestTick_;  // none before the first request
};

}  // namespace torvane
