// Public. The message boxes of the account dialogs, behind an interface so that windows
// without a screen (tests) can answer them. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace torvane {

class TFrmMessageBox;

class IAccountPrompts {
public:
    virtual ~IAccountPrompts() = default;
    // A message box with an OK button; lines of text are separated by "\r".
    virtual void MessageBox(const std::string& caption, const std::string& text,
                            bool errorIcon) = 0;
    // The hint form (TFrmMessageBox) with text, shown modally.
    virtual void HintBox(const std::string& text) = 0;
};

// The real boxes: a system message box, and the given hint form.
class TModalPrompts : public IAccountPrompts {
public:
    explicit TModalPrompts(TFrmMessageBox& hintForm) : hintForm_(hintForm) {}
    void MessageBox(const std::string& caption, const std::string& text, bool errorIcon) override;
    void HintBox(const std::string& text) override;

private:
    TFrmMessageBox& hintForm_;
};

// Milliseconds of a steady clock, wrapping at 2^32 like the system tick count.
using TTickClock = std::function<std::uint32_t()>;
std::uint32_t SteadyTickCount();

// True when fewer than intervalMs have passed since lastTick (none: never).
bool WithinInterval(const std::optional<std::uint32_t>& lastTick, std::uint32_t now,
                    std::uint32_t intervalMs);

}  // namespace torvane
