#include "tests/forwarding/SystemProbe.h"

#include <windows.h>

// After windows.h, on which they build.
#include <psapi.h>
#include <tlhelp32.h>

namespace morvex {

int connectionResetError() {
    return WSAECONNRESET;
}

int connectionRefusedError() {
    return WSAECONNREFUSED;
}

// The times set through SIO_KEEPALIVE_VALS cannot be read back.
std::optional<std::pair<int, int>> keepAliveSeconds(SocketHandle) {
    return std::nullopt;
}

size_t threadCount() {
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++count;
    CloseHandle(snapshot);
    return count;
}

long residentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

}  // namespace morvex
