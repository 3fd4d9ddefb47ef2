// Public. The window by which a second start of the launcher finds the running one. Main (GUI)
// thread only.
#pragma once

#include <functional>

namespace platform {

// Windows: a hidden top-level window of the class "TSplashForm_Login_Vasq" on the calling
// thread, whose messages the thread's message loop delivers. When another process shows it
// (ActivateInstanceWindows), it hides again and calls `raise` from that loop. Linux has no such
// window (the launcher's local socket carries the request): Created() is false.
class InstanceWindow {
public:
    explicit InstanceWindow(std::function<void()> raise);
    ~InstanceWindow();
    InstanceWindow(const InstanceWindow&) = delete;
    InstanceWindow& operator=(const InstanceWindow&) = delete;

    bool Created() const { return handle_ != nullptr; }
    void Raise() const { raise_(); }

private:
    std::function<void()> raise_;
    void* handle_ = nullptr;
};

// Windows: shows every top-level window of that class normally, puts it on top of all windows
// and back, and makes it the foreground window; the enumeration always goes to the end.
// Returns how many it found; always 0 on Linux.
int ActivateInstanceWindows();

}  // namespace platform
