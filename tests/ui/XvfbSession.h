// For test programs that need a real X11 server: Xvfb on a free display number (it picks one
// itself and reports it), Qt's xcb platform pointed at it, and an application on it. Link
// XvfbSession.cpp and call InstallXvfbSession() once; the server starts before the first test
// and is stopped after the last, once the application is gone (Qt ends the process when its
// X server disappears under it).
#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace torvane::test {

class XvfbServer {
public:
    // A screen of width x height at `depth` bits; the root window is white.
    XvfbServer(int width, int height, int depth);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& DisplayName() const { return display_; }

private:
    int pid_ = -1;
    std::string display_;
};

// Registers the gtest environment that runs Xvfb at depth 24 and an xcb QApplication on it.
void InstallXvfbSession();

}  // namespace torvane::test
