/*
 * The real modal prompts, plus the tick clock and interval test that the forms use to space their
 * requests. MessageBox shows a system box, and HintBox reuses the launcher's own hint form.
 */
#include "launcher/account/dialogs/AccountPrompts.h"

#include <QLabel>
#include <chrono>

#include "launcher/account/dialogs/FrmMessageBox.h"
#include "launcher/ui/MessageBoxes.h"

namespace torvane {

void TModalPrompts::MessageBox(const std::string& caption, const std::string& text,
                               bool errorIcon) {
    QString shown = QString::fromStdString(text);
    // Callers separate lines with "\r"; replacing it with "\n" makes the box show real line
    // breaks.
    shown.replace('\r', '\n');
    ShowMessageBox(errorIcon ? QMessageBox::Critical : QMessageBox::NoIcon,
                   QString::fromStdString(caption), shown);
}

void TModalPrompts::HintBox(const std::string& text) {
    hintForm_.LabelHintMsg->setText(QString::fromStdString(text));
    hintForm_.exec();
}

std::uint32_t SteadyTickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps only the low 32 bits, so the count wraps like the system tick.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Example: with lastTick 4294967000 and now 200 after the wrap, the difference is 496, which is
// within a 5000 interval.
bool WithinInterval(const std::optional<std::uint32_t>& lastTick, std::uint32_t now,
                    std::uint32_t intervalMs) {
    // Unsigned subtraction stays right across the wrap of the tick count.
    return lastTick && static_cast<std::uint32_t>(now - *lastTick) < intervalMs;
}

}  // namespace torvane
