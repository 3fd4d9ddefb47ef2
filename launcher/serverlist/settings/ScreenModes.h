// Public. The display modes the settings dialog offers and the settings file is checked
// against. Main thread only; needs a running QGuiApplication.
#pragma once

#include <string>
#include <vector>

namespace torvane {

// The X display's modes (XRandR); without them, the sizes of Qt's screens; without those,
// "800x600" and "1024x768". As "%dx%d" texts, wider than 640, sorted.
std::vector<std::string> ScreenDisplayModeTexts();

}  // namespace torvane
