// Public. Helper scripts that end or restart the launcher after it has exited: POSIX shell
// scripts on Linux, batch files on Windows. Each script is written to a fresh file in the user's
// temporary folder and started as its own process at idle priority (hidden on Windows), without
// waiting for it. Safe from any thread.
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
// Lines that start `newExe` in its folder, delete `oldExe` until it is gone, then the script.
std::vector<std::string> RestartLines(const std::filesystem::path& oldExe,
                                      const std::filesystem::path& newExe);

// Writes the lines into a new script file in `folder` (the user's temporary folder by
// default) and returns its path. Throws std::system_error when the file cannot be written.
std::filesystem::path WriteScript(const std::vector<std::string>& lines,
                                  const std::filesystem::path& folder = {});
// Starts the script (`/bin/sh script`; on Windows the batch file itself) detached at idle
// priority. Returns false when it could not start.
bool StartScriptDetached(const std::filesystem::path& script);

// Ends every process with the running executable's file name, the caller included.
void KillSelfScript();
// Starts `newExe` from its folder and deletes `oldExe` once the running launcher has gone.
void RestartScript(const std::filesystem::path& oldExe, const std::filesystem::path& newExe);

}  // namespace platform
