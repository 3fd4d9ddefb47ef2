/*
 * Wraps QMessageBox so that its standard buttons carry fixed Chinese texts instead of the system's
 * translations; each box runs modally through exec.
 */
#include "launcher/ui/MessageBoxes.h"

#include <QAbstractButton>

namespace torvane {

void UseChineseButtonTexts(QMessageBox& box) {
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } kTexts[] = {{QMessageBox::Ok, "确定"},
                  {QMessageBox::Cancel, "取消"},
                  {QMessageBox::Yes, "是"},
                  {QMessageBox::No, "否"}};
    for (const auto& entry : kTexts) {
        // box.button gives null for a button the box lacks, so only buttons that are present get
        // relabelled.
        if (QAbstractButton* button = box.button(entry.button))
            button->setText(QString::fromUtf8(entry.text));
    }
}

void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                    QWidget* parent) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    UseChineseButtonTexts(box);
    box.exec();
}

bool AskYesNo(const QString& caption, const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    UseChineseButtonTexts(box);
    // Any result but Yes gives false.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace torvane
