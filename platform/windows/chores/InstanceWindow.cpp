/*
 * Lets a second start of the program bring the first one forward through hidden windows of a fixed
 * class. ActivateInstanceWindows, run by the second start, shows each window of that class.
 * Showing makes the window post itself a message, and handling that message hides the window again
 * and calls its owner's Raise.
 */
#include "platform/chores/InstanceWindow.h"

#include <windows.h>

namespace platform {
namespace {

constexpr wchar_t kClassName[] = L"TSplashForm_Login_Vasq";
// Posted to itself once shown, so the raise runs after the other process's call has returned.
constexpr UINT kRaiseMessage = WM_APP + 1;

LRESULT CALLBACK InstanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This is null until the constructor stores the owner, so messages that arrive during creation
    // reach no owner.
    auto* owner = reinterpret_cast<InstanceWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_SHOWWINDOW && wParam != FALSE) {
        PostMessageW(window, kRaiseMessage, 0, 0);
    } else if (message == kRaiseMessage) {
        ShowWindow(window, SW_HIDE);
        if (owner != nullptr) owner->Raise();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

ATOM RegisterInstanceClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = InstanceWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
}

BOOL CALLBACK ActivateIfInstance(HWND window, LPARAM found) {
    // One character longer than the name, so a class name that only begins with it is read far
    // enough to compare unequal.
    wchar_t name[std::size(kClassName) + 1] = {};
    if (GetClassNameW(window, name, static_cast<int>(std::size(name))) == 0 ||
        wcscmp(name, kClassName) != 0) {
        return TRUE;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    // Making the window topmost and then not topmost lifts it to the top of the order without
    // leaving it topmost.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, keep);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    SetForegroundWindow(window);
    // The enumeration goes on after a match, so every matching window is shown and counted.
    ++*reinterpret_cast<int*>(found);
    return TRUE;
}

}  // namespace

// A zero-sized tool window: shown for a moment by a second start, it takes no room and no
// task-bar button.
InstanceWindow::InstanceWindow(std::function<void()> raise) : raise_(std::move(raise)) {
    // The class is registered once per process; if that or window creation fails, the object lives
    // on without a window.
    static const ATOM registered = RegisterInstanceClass();
    if (registered == 0) return;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return;
    // The window holds this object's address, so the object must outlive it; the destructor
    // destroys the window.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    handle_ = window;
}

InstanceWindow::~InstanceWindow() {
    if (handle_ != nullptr) DestroyWindow(static_cast<HWND>(handle_));
}

int ActivateInstanceWindows() {
    int found = 0;
    EnumWindows(ActivateIfInstance, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace platform
