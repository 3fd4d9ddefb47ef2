// Public. The change-password form. GUI thread only.
#pragma once

#include <optional>

#include "launcher/account/dialogs/AccountForm.h"

namespace torvane {

class TFRMChangePWD : public TAccountForm {
public:
    static constexpr std::uint32_t kRequestIntervalMs = 5000;

    // requests and prompts must outlive the form.
    TFRMChangePWD(IAccountRequests& requests, IAccountPrompts& prompts,
                  TTickClock clock = SteadyTickCount, QWidget* parent = nullptr);

    // Empties the four fields and enables ButtonOK: every showing starts clean. dwOKTick
    // stays, so a quick repeat is still refused.
    void Reset();
    void ButtonOKClick() override;

    QLineEdit *EditAccount, *EditPassword, *EditNewPassword, *EditConfirm;
    QPushButton *ButtonOK, *btnCancel;
    // Time of the last request; none before the first.
    std::optional<std::uint32_t> dwOKTick;
};

}  // namespace torvane
