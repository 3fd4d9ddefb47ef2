#include "launcher/account/dialogs/AccountFormFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace torvane {

QLineEdit* AddField(QWidget* form, QGridLayout* grid, int row, const TFieldSpec& spec) {
    if (!spec.label.isEmpty()) grid->addWidget(new QLabel(spec.label, form), row, 0);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(spec.objectName);
    edit->setFrame(false);
    edit->setMaxLength(spec.maxLength);
    if (spec.masked) edit->setEchoMode(QLineEdit::Password);
    if (!spec.hint.isEmpty()) edit->setToolTip(spec.hint);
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
