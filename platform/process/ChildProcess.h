// Public. Starting programs and watching them end, by process id. Safe from any thread;
// ProcessHasEnded reaps, so only one thread should watch a given child.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessStart {
    pid_t pid = -1;  // the new process, or -1
    int error = 0;   // errno of the failed start, 0 on success
};

// Files that take a new process's standard output and error (created or emptied); an empty
// path leaves the stream this process's own.
struct ProcessOutput {
    std::filesystem::path standardOutput;
    std::filesystem::path standardError;
};

// Starts argv[0] with exactly the words of `argv` (no shell: blanks and quotes inside a word
// are the word's own), in `workingDir`, with this process's environment. argv[0] without a
// '/' is searched on PATH. The child leaves the launcher's blocked signals behind and runs at
// normal priority (nice 0, normal scheduling) even when the launcher itself was started at
// a lower one, as far as the system lets the launcher raise it.
// On Windows the command line is made so that the C runtime's splitting gives back the words.
ProcessStart StartProcess(const std::vector<std::string>& argv,
                          const std::filesystem::path& workingDir,
                          const ProcessOutput& output = {});

// Waits until child `pid` of ours has ended and returns its exit code; -1 when it was killed
// (Linux) or is no child of ours.
int WaitForProcess(pid_t pid);
// The same without waiting: nothing while child `pid` runs.
std::optional<int> PollProcessExit(pid_t pid);

// Ends child `pid` at once, without letting it finish anything.
void KillProcess(pid_t pid);

// True when the kernel would run `path` itself: it has an execute bit for us and starts
// with an ELF head or a "#!" line. A Windows program is not native.
bool IsNativeExecutable(const std::filesystem::path& path);

// True when the process has ended (a child of ours is reaped by this call) or never
// existed; false while it runs.
bool ProcessHasEnded(pid_t pid);

}  // namespace platform
