// The event backend of Windows: a message-only window on the engine thread to
// which Windows Sockets posts each watched socket's events (WSAAsyncSelect).
//
// Chosen over WSAPoll because the engine relies on readiness that is reported
// when it changes: a link reads and writes until the socket would block and
// then waits for the next notice, and a paused link leaves its data unread.
// WSAAsyncSelect notices behave that way (a read notice comes again only
// after a receive, a write notice only after a send that would have blocked),
// while WSAPoll only reports levels, which would spin on every writable socket
// and on every paused link with data waiting. It is also the design the socket
// messages of the library descend from.
//
// Each watch gets a message number of its own, so a notice still queued for a
// socket that was closed and whose handle a new socket took can be told apart
// and dropped.
#include <windows.h>

#include <mutex>
#include <unordered_map>

#include "forwarding/net/EventBackend.h"

namespace morvex {

namespace {

constexpr UINT kWakeMessage = WM_USER + 3;
constexpr UINT kFirstSocketMessage = WM_APP;
constexpr UINT kSocketMessages = 0xC000 - WM_APP;  // the range the application may use
constexpr wchar_t kWindowClass[] = L"abcsfsdfsdssw";
constexpr wchar_t kWindowTitle[] = L"ftdfsdfsdfdss";

class WindowBackend final : public EventBackend {
public:
    ~WindowBackend() override { close(); }

    bool open() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        // Registered for the process's executable: the library stays loaded for
        // good once started, so no class outlives the code of its procedure.
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        // A second engine in the same process finds the class registered already.
        if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        HWND window = CreateWindowExW(0, kWindowClass, kWindowTitle, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, windowClass.hInstance, nullptr);
        std::lock_guard lock(lock_);
        window_ = window;
        return window_ != nullptr;
    }

    void close() override {
        std::lock_guard lock(lock_);
        for (const auto& [socket, message] : messageOf_) WSAAsyncSelect(socket, window_, 0, 0);
        messageOf_.clear();
        watches_.clear();
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
    }

    bool watchListener(platform::SocketHandle socket, uint64_t key) override {
        return watch(socket, key, FD_ACCEPT);
    }

    bool watchLink(platform::SocketHandle socket, uint64_t key) override {
        return watch(socket, key, FD_READ | FD_WRITE | FD_CLOSE);
    }

    void unwatch(platform::SocketHandle socket) override {
        std::lock_guard lock(lock_);
        if (messageOf_.count(socket) == 0) return;
        WSAAsyncSelect(socket, window_, 0, 0);
        forget(socket);
    }

    int wait(Readiness* out, int capacity, int timeoutMs) override {
        const DWORD limit = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        MsgWaitForMultipleObjectsEx(0, nullptr, limit, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        int filled = 0;
        MSG message;
        while (filled < capacity && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == kWakeMessage) continue;
            if (message.hwnd == window_ && message.message >= kFirstSocketMessage &&
                message.message < kFirstSocketMessage + kSocketMessages) {
                if (translate(message, out[filled])) ++filled;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return filled;
    }

    void wake() override {
        std::lock_guard lock(lock_);
        if (window_) PostMessageW(window_, kWakeMessage, 0, 0);
    }

private:
    struct Watch {
        platform::SocketHandle socket;
        uint64_t key;
    };

    bool watch(platform::SocketHandle socket, uint64_t key, long events) {
        std::lock_guard lock(lock_);
        if (!window_ || socket == platform::kNoSocket) return false;
        forget(socket);
        // The next number no watch holds: a long-lived watch (a listener, the main link) keeps
        // its number however many come and go after it.
        if (watches_.size() >= kSocketMessages) return false;
        UINT message;
        do message = kFirstSocketMessage + nextMessage_++ % kSocketMessages;
        while (watches_.count(message) != 0);
        watches_[message] = {socket, key};
        messageOf_[socket] = message;
        if (WSAAsyncSelect(socket, window_, message, events) == 0) return true;
        forget(socket);
        return false;
    }

    // REQUIRES: lock_ held.
    void forget(platform::SocketHandle socket) {
        const auto found = messageOf_.find(socket);
        if (found == messageOf_.end()) return;
        watches_.erase(found->second);
        messageOf_.erase(found);
    }

    bool translate(const MSG& message, Readiness& ready) {
        std::lock_guard lock(lock_);
        const auto found = watches_.find(message.message);
        // Accepted sockets inherit their listener's message: only the
        // listener's own notices count.
        if (found == watches_.end() ||
            found->second.socket != static_cast<platform::SocketHandle>(message.wParam))
            return false;
        const int events = WSAGETSELECTEVENT(message.lParam);
        const int error = WSAGETSELECTERROR(message.lParam);
        // A reset arrives as a close notice with its code; the socket itself
        // holds no pending error then.
        ready = {found->second.key,
                 (events & (FD_READ | FD_ACCEPT)) != 0,
                 (events & FD_WRITE) != 0,
                 (events & FD_CLOSE) != 0,
                 error != 0,
                 error};
        return true;
    }

    std::mutex lock_;  // guards the window handle and both maps
    HWND window_ = nullptr;
    std::unordered_map<UINT, Watch> watches_;
    std::unordered_map<platform::SocketHandle, UINT> messageOf_;
    UINT nextMessage_ = 0;
};

}  // namespace

std::unique_ptr<EventBackend> makeEventBackend() {
    return std::make_unique<WindowBackend>();
}

}  // namespace morvex
