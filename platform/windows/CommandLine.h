// Internal to platform/windows. Command lines of new processes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::detail {

// The command line whose words, split by the C runtime's rules (CommandLineToArgvW), are
// exactly `argv`: a word with blanks, tabs or quotes (or an empty one) is put in quotes, and
// backslashes before a quote are doubled. In UTF-16, from UTF-8 words.
std::wstring CommandLineOf(const std::vector<std::string>& argv);

// Files for the new process's standard output and error; empty: none given.
struct OutputFiles {
    std::filesystem::path standardOutput;
    std::filesystem::path standardError;
};

// Starts a process with the given command line and a hidden or no window as asked; it inherits
// no handles but those of the output files. The handles are closed unless `process` takes the
// process handle. Returns 0 or the Win32 error of the failed start; `id` receives the process
// id.
unsigned long StartWithCommandLine(std::wstring commandLine, const wchar_t* workingDir,
                                   unsigned long creationFlags, bool hidden, void** process,
                                   unsigned long* id, const OutputFiles& output = {});

}  // namespace platform::detail
