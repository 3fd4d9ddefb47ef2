#include "platform/chores/Display.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

int GetColorDepth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 0 : BitsPerPixelOfDepth(screen->depth());
}

// Every top-level window may carry per-pixel alpha on Windows (layered windows).
bool HasTranslucentWindows() {
    return qGuiApp != nullptr;
}

}  // namespace platform
