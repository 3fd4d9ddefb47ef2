// Internal to the account dialogs: what every account form is built on. A frameless dialog
// of fixed size whose labelled fields stand one per row of a grid, with OK and cancel side by
// side in the row under them; and the requests, prompts and tick clock the form works with.
// GUI thread only.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include "launcher/account/dialogs/AccountFormFields.h"
#include "launcher/account/dialogs/AccountPrompts.h"

namespace torvane {

class IAccountRequests;

struct TFormFrame {
    const char* objectName;
    QString title;
    QSize size;
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
};

class TAccountForm : public QDialog {
public:
    // Checks the fields and sends the form's request.
    virtual void ButtonOKClick() = 0;

protected:
    // requests and prompts must outlive the form.
    TAccountForm(const TFormFrame& frame, IAccountRequests& requests, IAccountPrompts& prompts,
                 TTickClock clock, QWidget* parent);

    // A labelled field in the next row.
    QLineEdit* AddFieldRow(const TFieldLayout& layout);
    // OK and cancel side by side in the next row; OK runs ButtonOKClick.
    void AddButtonRow(QPushButton* ok, QPushButton* cancel);
    // Shows the hint text, then puts the focus on the field to correct.
    void HintAt(QLineEdit* field, const char* message);

    IAccountRequests& requests_;
    IAccountPrompts& prompts_;
    TTickClock clock_;

private:
    QGridLayout* grid_;
    int nextRow_ = 0;
};

}  // namespace torvane
