// Public. The launcher's message boxes: the buttons read 确定, 取消, 是 and 否 whatever
// language the system runs in. Modal; main thread only.
#pragma once

#include <QMessageBox>

namespace torvane {

// Gives the standard buttons of `box` their Chinese texts.
void UseChineseButtonTexts(QMessageBox& box);

// Shows `text` with one 确定 button.
void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                    QWidget* parent = nullptr);

// Asks with 是 and 否; true for 是.
bool AskYesNo(const QString& caption, const QString& text, QWidget* parent = nullptr);

}  // namespace torvane
