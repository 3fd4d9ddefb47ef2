/*
 * Lists the screen sizes of the X display by loading libX11 and libXrandr at run time and calling
 * four functions found with dlsym. Without $DISPLAY, either library or any of those functions, the
 * result is empty.
 */
#include "platform/screen/DisplayModes.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform {
namespace {

// The few X entry points needed, declared here so the build needs no X headers.
struct XRRScreenSize {
    // Same layout as XRandR's XRRScreenSize, since XRRSizes returns an array of it; mwidth and
    // mheight are physical sizes and are not used.
    int width, height;
    int mwidth, mheight;
};
using OpenDisplayFn = void* (*)(const char*);
using CloseDisplayFn = int (*)(void*);
using DefaultScreenFn = int (*)(void*);
using SizesFn = XRRScreenSize* (*)(void*, int, int*);

class Library {
public:
    // RTLD_NOW resolves every symbol at load, so a library with missing dependencies fails here; a
    // null handle makes Find return null.
    explicit Library(const char* name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    template <typename Fn>
    Fn Find(const char* symbol) const {
        return handle_ == nullptr ? nullptr : reinterpret_cast<Fn>(dlsym(handle_, symbol));
    }

private:
    void* handle_;
};

}  // namespace

std::vector<DisplayMode> EnumDisplayModes() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return {};
    const Library x11("libX11.so.6");
    const Library xrandr("libXrandr.so.2");
    auto open = x11.Find<OpenDisplayFn>("XOpenDisplay");
    auto close = x11.Find<CloseDisplayFn>("XCloseDisplay");
    auto defaultScreen = x11.Find<DefaultScreenFn>("XDefaultScreen");
    auto sizes = xrandr.Find<SizesFn>("XRRSizes");
    if (open == nullptr || close == nullptr || defaultScreen == nullptr || sizes == nullptr) {
        return {};
    }
    // A null name makes XOpenDisplay read $DISPLAY itself; the check at the top only avoids
    // loading the libraries when it is unset.
    void* connection = open(nullptr);
    if (connection == nullptr) return {};
    std::vector<DisplayMode> modes;
    int count = 0;
    const XRRScreenSize* list = sizes(connection, defaultScreen(connection), &count);
    for (int i = 0; list != nullptr && i < count; ++i)
        modes.push_back({list[i].width, list[i].height});
    close(connection);
    return modes;
}

}  // namespace platform
