/*
 * Collects display modes as texts: the platform's list first, else each Qt screen's current size,
 * and the fallback texts when DisplayModeTexts keeps none of them.
 */
#include "launcher/serverlist/settings/ScreenModes.h"

#include <QGuiApplication>
#include <QScreen>

#include "launcher/core/launch/DisplayModeList.h"
#include "platform/screen/DisplayModes.h"

namespace torvane {

std::vector<std::string> ScreenDisplayModeTexts() {
    std::vector<platform::DisplayMode> modes = platform::EnumDisplayModes();
    if (modes.empty()) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            modes.push_back({screen->size().width(), screen->size().height()});
        }
    }
    std::vector<std::string> texts = DisplayModeTexts(modes);
    return texts.empty() ? FallbackDisplayModeTexts() : texts;
}

}  // namespace torvane
