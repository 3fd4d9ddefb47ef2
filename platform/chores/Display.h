// Public. Colour depth of the display. Main thread only; needs a running QGuiApplication.
#pragma once

namespace platform {

// Bits per pixel of the primary screen, 0 without a screen.
int GetColorDepth();

// The display's depth is the desktop's business on Linux; the launcher paints at whatever
// depth it gets. Always reports success.
inline bool ForceTrueColor() {
    return true;
}

}  // namespace platform
