/*
 * Builds the rows of the account forms and checks the text typed into them. AddField creates an
 * optional label and a borderless line edit whose TCodePageLimit validator refuses text that is
 * too long, or that would not survive conversion to the ANSI code page and back. AddButton,
 * TrimmedText and Utf8 are the small helpers the forms use to build buttons and to read field
 * text.
 */
#include "launcher/account/dialogs/AccountFormFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "launcher/account/connection/AnsiText.h"

namespace torvane {

QLineEdit* AddField(QWidget* form, QGridLayout* grid, int row, const TFieldLayout& layout) {
    if (!layout.label.isEmpty()) grid->addWidget(new QLabel(layout.label, form), row, 0);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(layout.objectName);
    edit->setFrame(false);
    // The validator is parented to the edit, so it is destroyed with it.
    edit->setValidator(new TCodePageLimit(layout.maxLength, layout.byteCapacity, edit));
    if (layout.masked) edit->setEchoMode(QLineEdit::Password);
    if (layout.readOnly) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setStyleSheet("QLineEdit { background: palette(window); color: palette(dark); }");
    }
    if (!layout.hint.isEmpty()) edit->setToolTip(layout.hint);
    grid->addWidget(edit, row, 1);
    return edit;
}

TCodePageLimit::TCodePageLimit(int maxLength, int byteCapacity, QObject* parent)
    : QValidator(parent), maxLength_(maxLength), byteCapacity_(byteCapacity) {}

QValidator::State TCodePageLimit::validate(QString& input, int&) const {
    if (input.size() > maxLength_) return Invalid;
    const std::string utf8 = input.toStdString();
    const std::string ansi = ToAnsiReplacing(utf8);
    // A character the code page lacks becomes "?" in ansi, so converting back differs from utf8
    // and the input is refused. A typed "?" survives the round trip and is accepted.
    if (FromAnsiReplacing(ansi) != utf8) return Invalid;  // a character the code page lacks
    // This limit counts bytes while maxLength counts QString units. With byteCapacity 10, five
    // two-byte characters fill 10 bytes, and a sixth is refused even though maxLength would allow
    // it.
    if (byteCapacity_ > 0 && ansi.size() > static_cast<std::size_t>(byteCapacity_)) return Invalid;
    return Acceptable;
}

QPushButton* AddButton(QWidget* form, const char* objectName, const QString& caption) {
    auto* button = new QPushButton(caption, form);
    button->setObjectName(objectName);
    // With autoDefault off, Enter in a field does not click the button.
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
