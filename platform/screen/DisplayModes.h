// Public. The modes the X display offers. Safe from any thread.
#pragma once

#include <vector>

namespace platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// The screen sizes XRandR reports for the default screen of $DISPLAY, in its order.
// Empty when there is no X display or the X libraries cannot be loaded.
std::vector<DisplayMode> EnumDisplayModes();

}  // namespace platform
