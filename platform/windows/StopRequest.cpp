#include "platform/StopRequest.h"

#include <windows.h>

#include <string>
#include <thread>

namespace platform {
namespace {

// A program without a console (or one under a console that delivers no events) still hears a
// stop request through an event named after its process id.
std::wstring StopEventName(DWORD pid) {
    return L"Local\\torvane-stop-" + std::to_wstring(pid);
}

std::function<void()>& StopHandler() {
    static std::function<void()> handler;
    return handler;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            StopHandler()();
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void WatchStopRequests(std::function<void()> onStop) {
    StopHandler() = std::move(onStop);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    HANDLE event =
        CreateEventW(nullptr, FALSE, FALSE, StopEventName(GetCurrentProcessId()).c_str());
    if (event == nullptr) return;
    std::thread([event] {
        while (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) StopHandler()();
    }).detach();
}

bool RequestStop(pid_t pid) {
    if (pid <= 0) return false;
    HANDLE event =
        OpenEventW(EVENT_MODIFY_STATE, FALSE, StopEventName(static_cast<DWORD>(pid)).c_str());
    if (event == nullptr) return false;
    const bool set = SetEvent(event) != FALSE;
    CloseHandle(event);
    return set;
}

}  // namespace platform
