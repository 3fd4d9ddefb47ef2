/*
 * Base of the account forms. The constructor applies the frame's name, title, fixed size and
 * window flags, then installs the grid. Subclasses add their field rows and then one button row,
 * each taking the next grid row in the order of the calls.
 */
#include "launcher/account/dialogs/AccountForm.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace torvane {

TAccountForm::TAccountForm(const TFormFrame& frame, IAccountRequests& requests,
                           IAccountPrompts& prompts, TTickClock clock, QWidget* parent)
    : QDialog(parent, frame.flags),
      requests_(requests),
      prompts_(prompts),
      clock_(std::move(clock)),
      grid_(new QGridLayout) {
    setObjectName(frame.objectName);
    setWindowTitle(frame.title);
    setFixedSize(frame.size);
    setLayout(grid_);
}

QLineEdit* TAccountForm::AddFieldRow(const TFieldLayout& layout) {
    return AddField(this, grid_, nextRow_++, layout);
}

void TAccountForm::AddButtonRow(QPushButton* ok, QPushButton* cancel) {
    grid_->addWidget(ok, nextRow_, 0);
    grid_->addWidget(cancel, nextRow_, 1);
    ++nextRow_;
    // Only OK is connected here; each subclass connects its cancel button itself.
    connect(ok, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

void TAccountForm::HintAt(QLineEdit* field, const char* message) {
    // The hint box is modal, so the focus moves to the field only after the user closes the box.
    prompts_.HintBox(message);
    field->setFocus();
}

}  // namespace torvane
