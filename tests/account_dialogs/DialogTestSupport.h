// Test support for the account dialogs: a settable clock and a recorder standing in for
// the message boxes.
#pragma once

#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/account/dialogs/AccountPrompts.h"
#include "tests/ui/QtTestApp.h"

namespace torvane::test {

struct ManualClock {
    std::uint32_t now = 100000;
    TTickClock Clock() {
        return [this] { return now; };
    }
};

struct TPrompt {
    std::string caption;  // empty for the hint form
    std::string text;
    bool errorIcon = false;
    QWidget* focus = nullptr;  // the application's focus when the box appeared
};

struct RecordingPrompts : IAccountPrompts {
    std::vector<TPrompt> prompts;
    std::function<void()> onPrompt;  // runs while the box "is shown"
    void MessageBox(const std::string& caption, const std::string& text, bool errorIcon) override {
        prompts.push_back({caption, text, errorIcon, QApplication::focusWidget()});
        if (onPrompt) onPrompt();
    }
    void HintBox(const std::string& text) override {
        prompts.push_back({"", text, false, QApplication::focusWidget()});
        if (onPrompt) onPrompt();
    }
    std::string LastText() const { return prompts.empty() ? "" : prompts.back().text; }
};

// Shows a dialog and makes it the active window, so focus moves are real.
inline void ShowActive(QWidget& widget) {
    widget.show();
    widget.activateWindow();
    QApplication::setActiveWindow(&widget);
    QApplication::processEvents();
}

}  // namespace torvane::test
