/*
 * Stores the raise callback; ActivateInstanceWindows activates nothing and always returns 0.
 */
#include "platform/chores/InstanceWindow.h"

namespace platform {

InstanceWindow::InstanceWindow(std::function<void()> raise) : raise_(std::move(raise)) {}

InstanceWindow::~InstanceWindow() = default;

int ActivateInstanceWindows() {
    return 0;
}

}  // namespace platform
