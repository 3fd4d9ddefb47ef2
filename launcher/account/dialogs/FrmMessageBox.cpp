/*
 * The launcher's borderless hint dialog, laid out with fixed geometry. A full-size picture label
 * lies beneath the title, the message and two buttons. An event filter on the picture turns a
 * press on it into a system move of the window. exec centres the form on its screen before each
 * modal showing.
 */
#include "launcher/account/dialogs/FrmMessageBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace torvane {

TFrmMessageBox::TFrmMessageBox(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
    setObjectName("FrmMessageBox");
    setFixedSize(300, 160);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 300, 160);
    Image1->setStyleSheet("background-color: #1c1a17; border: 1px solid #8a6d3b;");
    // The picture covers the whole form beneath the other widgets; filtering its events lets a
    // press on it start a move.
    Image1->installEventFilter(this);
    LabelTitle = new QLabel("信息提示", this);
    LabelTitle->setObjectName("LabelTitle");
    LabelTitle->setGeometry(12, 8, 276, 20);
    LabelTitle->setStyleSheet("color: #e8d8a8;");
    // The title and the message let mouse events through to the picture beneath them, so presses
    // on them also drag the form.
    LabelTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    LabelHintMsg = new QLabel("此功能暂未开放！！！", this);
    LabelHintMsg->setObjectName("LabelHintMsg");
    LabelHintMsg->setGeometry(16, 40, 268, 70);
    LabelHintMsg->setAlignment(Qt::AlignCenter);
    LabelHintMsg->setWordWrap(true);
    LabelHintMsg->setStyleSheet("color: lime; font-weight: bold;");
    LabelHintMsg->setAttribute(Qt::WA_TransparentForMouseEvents);
    btnOK = new QPushButton("确定", this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(70, 120, 70, 26);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton("取消", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(160, 120, 70, 26);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TFrmMessageBox::exec() {
    // The form uses its own screen, or the primary screen if it has none. It is centred on every
    // exec, so a box that was dragged away opens centred again.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    return QDialog::exec();
}

bool TFrmMessageBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        // The window system moves the window from here on, as the caption would.
        if (QWindow* window = windowHandle()) window->startSystemMove();
        // Returning true consumes the press, so the label never receives it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace torvane
