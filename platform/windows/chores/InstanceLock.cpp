#include "platform/chores/InstanceLock.h"

#include <windows.h>

#include "platform/CodePage.h"
#include "platform/windows/WindowsError.h"

namespace platform {
namespace {

// A backslash would name a kernel namespace ("Global\", "Local\"); it is the one character a
// mutex name cannot hold, so it is escaped, and so is '%', the escape itself.
std::wstring MutexNameOf(const std::string& name) {
    std::string escaped;
    for (char c : name) {
        if (c == '\\') {
            escaped += "%5C";
        } else if (c == '%') {
            escaped += "%25";
        } else {
            escaped += c;
        }
    }
    const std::u16string wide = Utf8ToUtf16(escaped);
    return {wide.begin(), wide.end()};
}

}  // namespace

InstanceLock::InstanceLock(std::string name, std::filesystem::path folder)
    : name_(std::move(name)), folder_(std::move(folder)) {}

InstanceLock::~InstanceLock() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// The mutex is created not owned: its existence is the lock, and it goes with the process.
InstanceLock::Outcome InstanceLock::Acquire() {
    problem_.clear();
    if (handle_ != -1) return Outcome::Acquired;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexNameOf(name_).c_str());
    const DWORD error = GetLastError();
    if (mutex != nullptr && error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Outcome::HeldElsewhere;
    }
    if (mutex == nullptr) {
        // A mutex of that name made by another user's process exists but is closed to us.
        if (error == ERROR_ACCESS_DENIED) return Outcome::HeldElsewhere;
        problem_ = "cannot create the mutex " + name_ + ": " + detail::WindowsErrorText(error);
        return Outcome::Failed;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    return Outcome::Acquired;
}

void AllowOtherProcessToTakeForeground() {
    AllowSetForegroundWindow(ASFW_ANY);
}

}  // namespace platform
