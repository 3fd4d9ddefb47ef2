/*
 * Reports the screen's color depth and whether translucent windows are possible. When Qt runs on
 * X11 it asks the X server directly through Qt's xcb connection; otherwise it uses Qt's primary
 * screen.
 */
#include "platform/chores/Display.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

xcb_connection_t* X11Connection() {
    // Null without a Qt application or when Qt is not using the X11 platform.
    if (qGuiApp == nullptr) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

// The screen Qt opened first: the display's default screen.
const xcb_screen_t* X11Screen(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

int X11BitsPerPixel(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = X11Screen(connection);
    if (screen == nullptr) return 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        // A pixmap format's bits per pixel can exceed its depth: a depth-24 root whose format
        // stores 32 bits reports 32.
        if (formats.data->depth == screen->root_depth) return formats.data->bits_per_pixel;
    }
    // Used only when no pixmap format lists the root depth.
    return BitsPerPixelOfDepth(screen->root_depth);
}

bool X11HasArgbVisual(xcb_connection_t* connection) {
    const xcb_screen_t* screen = X11Screen(connection);
    if (screen == nullptr) return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        // Translucency needs a 32-bit TrueColor visual, one that carries an alpha channel.
        if (depths.data->depth != 32) continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return true;
        }
    }
    return false;
}

}  // namespace

int GetColorDepth() {
    if (xcb_connection_t* connection = X11Connection()) return X11BitsPerPixel(connection);
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 0 : BitsPerPixelOfDepth(screen->depth());
}

bool HasTranslucentWindows() {
    if (xcb_connection_t* connection = X11Connection()) return X11HasArgbVisual(connection);
    // Off X11, translucency is assumed whenever a Qt application exists.
    return qGuiApp != nullptr;
}

int ForceTrueColor() {
    // Nothing is changed here; 0 is always returned.
    return 0;
}

}  // namespace platform
