/*
 * Starts programs and tracks them by process id. StartProcess keeps each child's handle in a
 * mutex-guarded table, and the wait, poll, end and kill calls look the id up there first. A handle
 * is closed and dropped once its child's end has been seen or its exit code taken, so waiting on
 * or polling the same id again gives -1. Ids not in the table are checked only by ProcessHasEnded,
 * which opens the process by id.
 */
#include "platform/process/ChildProcess.h"

#include <windows.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/windows/CommandLine.h"
#include "platform/windows/WindowsError.h"

namespace platform {
namespace {

// The handles of the children we started, kept until their end is seen: a handle pins the
// process id, so a watched id never names a newer process.
struct Children {
    std::mutex mutex;
    std::map<pid_t, HANDLE> handles;  // guarded by mutex
};

Children& TheChildren() {
    // A function-local static, built on first use and shared by every caller.
    static Children children;
    return children;
}

}  // namespace

ProcessStart StartProcess(const std::vector<std::string>& argv,
                          const std::filesystem::path& workingDir, const ProcessOutput& output) {
    // An empty argument list or program name fails with ENOENT before anything is started.
    if (argv.empty() || argv.front().empty()) return {-1, ENOENT};
    void* process = nullptr;
    unsigned long id = 0;
    const unsigned long error = detail::StartWithCommandLine(
        detail::CommandLineOf(argv), workingDir.empty() ? nullptr : workingDir.c_str(), 0, false,
        &process, &id, {output.standardOutput, output.standardError});
    if (error != 0) return {-1, detail::ErrnoFromWindowsError(error)};
    Children& children = TheChildren();
    std::lock_guard lock(children.mutex);
    // The handle stays open until ProcessHasEnded, WaitForProcess or PollProcessExit takes it out
    // of the table.
    children.handles[static_cast<pid_t>(id)] = process;
    return {static_cast<pid_t>(id), 0};
}

// A Windows program starts with the "MZ" head of its executable image.
bool IsNativeExecutable(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, 2> head{};
    file.read(head.data(), head.size());
    // A file that cannot be opened, or is shorter than two bytes, reads as not native.
    return file.gcount() == 2 && head[0] == 'M' && head[1] == 'Z';
}

bool ProcessHasEnded(pid_t pid) {
    // Ids of zero or below count as ended.
    if (pid <= 0) return true;
    Children& children = TheChildren();
    {
        std::lock_guard lock(children.mutex);
        const auto child = children.handles.find(pid);
        if (child != children.handles.end()) {
            if (WaitForSingleObject(child->second, 0) != WAIT_OBJECT_0) return false;
            CloseHandle(child->second);
            children.handles.erase(child);
            return true;
        }
    }
    // For a process that is not our child, one that cannot be opened counts as ended. One that can
    // is running only while its exit code is STILL_ACTIVE and its handle is not yet signalled,
    // since a program may itself exit with that code.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(pid));
    if (process == nullptr) return true;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE &&
                         WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return !running;
}

namespace {

// Takes the handle of child `pid` out of the table; nullptr when it is no child of ours.
HANDLE TakeChild(pid_t pid) {
    Children& children = TheChildren();
    std::lock_guard lock(children.mutex);
    const auto child = children.handles.find(pid);
    if (child == children.handles.end()) return nullptr;
    HANDLE handle = child->second;
    children.handles.erase(child);
    return handle;
}

int ExitCodeOf(HANDLE process) {
    DWORD code = 0;
    const bool read = GetExitCodeProcess(process, &code) != FALSE;
    CloseHandle(process);
    return read ? static_cast<int>(code) : -1;
}

}  // namespace

int WaitForProcess(pid_t pid) {
    HANDLE process = TakeChild(pid);
    if (process == nullptr) return -1;
    // The lock is not held while waiting, because the handle is already out of the table.
    WaitForSingleObject(process, INFINITE);
    return ExitCodeOf(process);
}

std::optional<int> PollProcessExit(pid_t pid) {
    {
        Children& children = TheChildren();
        std::lock_guard lock(children.mutex);
        const auto child = children.handles.find(pid);
        // A child still running gives no value and keeps its handle. An ended child or an unknown
        // id falls through to TakeChild, which yields the exit code or -1.
        if (child != children.handles.end() &&
            WaitForSingleObject(child->second, 0) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
    }
    HANDLE process = TakeChild(pid);
    return process == nullptr ? -1 : ExitCodeOf(process);
}

void KillProcess(pid_t pid) {
    Children& children = TheChildren();
    std::lock_guard lock(children.mutex);
    const auto child = children.handles.find(pid);
    // Only children of ours are ended, with exit code 1. The handle stays in the table until the
    // end is seen.
    if (child != children.handles.end()) TerminateProcess(child->second, 1);
}

}  // namespace platform
