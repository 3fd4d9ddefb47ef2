// Internal to platform/windows. Command lines of new processes.
#pragma once

#include <string>
#include <vector>

namespace platform::detail {

// The command line whose words, split by the C runtime's rules (CommandLineToArgvW), are
// exactly `argv`: a word with blanks, tabs or quotes (or an empty one) is put in quotes, and
// backslashes before a quote are doubled. In UTF-16, from UTF-8 words.
std::wstring CommandLineOf(const std::vector<std::string>& argv);

// Starts a process with the given command line, no handle inheritance and a hidden or no
// window as asked; the handles are closed unless `process` takes the process handle. Returns 0
// or the Win32 error of the failed start; `id` receives the process id.
unsigned long StartWithCommandLine(std::wstring commandLine, const wchar_t* workingDir,
                                   unsigned long creationFlags, bool hidden, void** process,
                                   unsigned long* id);

}  // namespace platform::detail
