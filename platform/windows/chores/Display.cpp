#include "platform/chores/Display.h"

#include <windows.h>

#include <QGuiApplication>
#include <string>

namespace platform {
namespace {

// The name of the display device marked primary (the last one so marked); empty when none
// is, which addresses the current display.
std::wstring PrimaryDisplayDevice() {
    std::wstring primary;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) primary = device.DeviceName;
        device.cb = sizeof device;
    }
    return primary;
}

}  // namespace

int GetColorDepth() {
    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) return 0;
    const int bits = GetDeviceCaps(display, BITSPIXEL);
    DeleteDC(display);
    return bits;
}

// Every top-level window may carry per-pixel alpha on Windows (layered windows).
bool HasTranslucentWindows() {
    return qGuiApp != nullptr;
}

int ForceTrueColor() {
    const std::wstring device = PrimaryDisplayDevice();
    const wchar_t* name = device.empty() ? nullptr : device.c_str();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(name, ENUM_CURRENT_SETTINGS, &mode) || mode.dmBitsPerPel == 32)
        return 0;
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_BITSPERPEL;
    return ChangeDisplaySettingsExW(name, &mode, nullptr, 0, nullptr);
}

}  // namespace platform
