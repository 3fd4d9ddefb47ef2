#include "platform/screen/DisplayModes.h"

#include <windows.h>

#include <algorithm>

namespace platform {

// The sizes the primary display's driver offers, each once, in the driver's order.
std::vector<DisplayMode> EnumDisplayModes() {
    std::vector<DisplayMode> modes;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    for (DWORD index = 0; EnumDisplaySettingsW(nullptr, index, &mode); ++index) {
        const DisplayMode size{static_cast<int>(mode.dmPelsWidth),
                               static_cast<int>(mode.dmPelsHeight)};
        if (std::find(modes.begin(), modes.end(), size) == modes.end()) modes.push_back(size);
    }
    return modes;
}

}  // namespace platform
