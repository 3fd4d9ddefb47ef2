// Internal to the account dialogs: their labelled fields and text helpers. GUI thread only.
#pragma once

#include <QString>
#include <string>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace torvane {

struct TFieldLayout {
    const char* objectName;
    QString label;  // empty: no label
    int maxLength;
    bool masked = false;
    QString hint = {};
};

// A flat line edit without border in row `row` of grid, with its label before it.
QLineEdit* AddField(QWidget* form, QGridLayout* grid, int row, const TFieldLayout& layout);
QPushButton* AddButton(QWidget* form, const char* objectName, const QString& caption);

// The text without leading and trailing blanks and control characters.
QString TrimmedText(const QLineEdit* edit);
std::string Utf8(const QString& text);

}  // namespace torvane
