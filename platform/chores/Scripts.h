// Public. Helper scripts that end or restart the launcher after it has exited: POSIX shell
// scripts on Linux, batch files on Windows. Each script is written to a fresh file in the user's
// temporary folder and started as its own process without waiting for it (hidden on Windows).
// On Linux a script starts at normal priority, so that a program it starts does too, and drops
// to idle priority itself (IdleSelfLines) for the waiting and cleaning that follows. Safe from
// any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Quotes a text for the script's shell (a POSIX shell; cmd.exe on Windows) so it stays one word.
std::string ShellQuote(std::string_view text);

// Lines that kill every process whose executable has the file name `exeName`.
std::vector<std::string> KillByNameLines(std::string_view exeName);
// Tries to delete the old launcher once a second for about a minute: it goes as soon as the
// running launcher has exited, unless something else holds it.
inline constexpr int kDeleteAttempts = 60;

// Lines that put the script itself at idle priority; what it starts later inherits that.
std::vector<std::string> IdleSelfLines();
// Lines that start `newExe` in its folder, then idle, delete `oldExe` in at most
// `deleteAttempts` tries (a file that stays is reported to the system log through `logger`),
// then the script.
std::vector<std::string> RestartLines(const std::filesystem::path& oldExe,
                                      const std::filesystem::path& newExe,
                                      int deleteAttempts = kDeleteAttempts);

// Writes the lines into a new script file in `folder` (the user's temporary folder by
// default) and returns its path. Throws std::system_error when the file cannot be written.
std::filesystem::path WriteScript(const std::vector<std::string>& lines,
                                  const std::filesystem::path& folder = {});
// Starts the script (`/bin/sh script` at normal priority; on Windows the batch file itself)
// detached. Returns false when it could not start.
bool StartScriptDetached(const std::filesystem::path& script);

// Ends every process with the running executable's file name, the caller included.
void KillSelfScript();
// Starts `newExe` from its folder and deletes `oldExe` once the running launcher has gone.
void RestartScript(const std::filesystem::path& oldExe, const std::filesystem::path& newExe);

}  // namespace platform
