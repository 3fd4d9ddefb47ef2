// Public. The change-password form. GUI thread only.
#pragma once

#include <QDialog>
#include <optional>

#include "launcher/account/dialogs/AccountPrompts.h"

class QLineEdit;
class QPushButton;

namespace torvane {

class IAccountRequests;

class TFRMChangePWD : public QDialog {
public:
    static constexpr std::uint32_t kRequestIntervalMs = 5000;

    // requests and prompts must outlive the form.
    TFRMChangePWD(IAccountRequests& requests, IAccountPrompts& prompts,
                  TTickClock clock = SteadyTickCount, QWidget* parent = nullptr);

    void ButtonOKClick();

    QLineEdit *EditAccount, *EditPassword, *EditNewPassword, *EditConfirm;
    QPushButton *ButtonOK, *btnCancel;
    // Time of the last request; none before the first.
    std::optional<std::uint32_t> dwOKTick;

private:
    void Refuse(const char* message, QLineEdit* focus);

    IAccountRequests& requests_;
    IAccountPrompts& prompts_;
    TTickClock clock_;
};

}  // namespace torvane
