/*
 * Reports the primary screen's colour depth from Qt, or 0 without one.
 */
#include "platform/chores/Display.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

int GetColorDepth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 0 : screen->depth();
}

}  // namespace platform
