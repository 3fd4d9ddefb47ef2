// Internal to the account dialogs: their labelled fields and text helpers. GUI thread only.
#pragma once

#include <QString>
#include <QValidator>
#include <string>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace torvane {

struct TFieldLayout {
    const char* objectName;
    QString label;  // empty: no label
    int maxLength;  // characters
    bool masked = false;
    QString hint = {};
    // Room in code-page bytes where the text goes into a fixed record field; 0: no such
    // limit (the text is sent whole).
    int byteCapacity = 0;
    bool readOnly = false;  // written by the launcher, and shown so
};

// The field accepts what will be sent as typed: at most maxLength characters, at most
// byteCapacity code-page bytes, and only characters the code page has. An input that would
// break a limit (a long paste included) is refused whole, never cut.
class TCodePageLimit : public QValidator {
public:
    TCodePageLimit(int maxLength, int byteCapacity, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    int maxLength_;
    int byteCapacity_;
};

// A flat line edit without border in row `row` of grid, with its label before it and its
// limits checked by a TCodePageLimit.
QLineEdit* AddField(QWidget* form, QGridLayout* grid, int row, const TFieldLayout& layout);
QPushButton* AddButton(QWidget* form, const char* objectName, const QString& caption);

// The text without leading and trailing blanks and control characters.
QString TrimmedText(const QLineEdit* edit);
std::string Utf8(const QString& text);

}  // namespace torvane
