// Public. The launcher's own borderless hint form: a picture, a title, a centred bold lime
// message and two buttons; a press anywhere on the picture drags it. GUI thread only.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace torvane {

class TFrmMessageBox : public QDialog {
public:
    explicit TFrmMessageBox(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* LabelTitle;
    QLabel* LabelHintMsg;
    QPushButton* btnOK;      // closes with the OK result
    QPushButton* btnCancel;  // closes

    // Centres the form on its screen, then shows it modally.
    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace torvane
