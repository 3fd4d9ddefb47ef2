#include "launcher/account/dialogs/AccountFormFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace torvane {

QLineEdit* AddField(QWidget* form, QGridLayout* grid, int row, const TFieldLayout& layout) {
    if (!layout.label.isEmpty()) grid->addWidget(new QLabel(layout.label, form), row, 0);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(layout.objectName);
    edit->setFrame(false);
    edit->setMaxLength(layout.maxLength);
    if (layout.masked) edit->setEchoMode(QLineEdit::Password);
    if (!layout.hint.isEmpty()) edit->setToolTip(layout.hint);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton* AddButton(QWidget* form, const char* objectName, const QString& caption) {
    auto* button = new QPushButton(caption, form);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QString TrimmedText(const QLineEdit* edit) {
    const QString text = edit->text();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ') ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ') --end;
    return text.mid(begin, end - begin);
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace torvane
