/*
 * Builds and runs throwaway POSIX shell scripts for chores the launcher cannot do on itself:
 * killing processes by executable name, and restarting from a new executable while deleting the
 * old one. The line builders return script lines. WriteScript turns them into a file that starts
 * with a shebang, and StartScriptDetached hands that file to StartDetached under /bin/sh. Every
 * caller-supplied value reaches the shell only through ShellQuote.
 */
#include "platform/chores/Scripts.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/chores/Detached.h"

namespace platform {
// Single quotes make the shell take everything literally, and each embedded quote becomes '\''
// (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::vector<std::string> KillByNameLines(std::string_view exeName) {
    // Matches processes by the basename of /proc/<pid>/exe after dropping the " (deleted)" suffix
    // Linux adds once the file was replaced; processes whose link cannot be read are skipped.
    return {
        "for p in /proc/[0-9]*; do",
        "  e=$(readlink \"$p/exe\" 2>/dev/null) || continue",
        "  e=${e% (deleted)}",
        "  if [ \"${e##*/}\" = " + ShellQuote(exeName) +
            " ]; then kill -9 \"${p##*/}\" 2>/dev/null; fi",
        "done",
    };
}

std::vector<std::string> IdleSelfLines() {
    // Errors are discarded and the commands are separated by ';', so a missing chrt or renice does
    // not stop the script.
    return {"chrt --idle -p 0 $$ >/dev/null 2>&1; renice -n 19 -p $$ >/dev/null 2>&1"};
}

std::vector<std::string> RestartLines(const std::filesystem::path& oldExe,
                                      const std::filesystem::path& newExe, int deleteAttempts) {
    const std::string oldQuoted = ShellQuote(oldExe.string());
    std::vector<std::string> lines{
        "(cd " + ShellQuote(newExe.parent_path().string()) + " && exec " +
            ShellQuote(newExe.string()) + ") </dev/null >/dev/null 2>&1 &",
    };
    for (std::string& line : IdleSelfLines()) lines.push_back(std::move(line));
    lines.insert(
        lines.end(),
        {"n=0",
         "while [ -e " + oldQuoted + " ] && [ $n -lt " + std::to_string(deleteAttempts) +
             " ]; do rm -f " + oldQuoted + " 2>/dev/null || sleep 1; n=$((n+1)); done",
         "[ -e " + oldQuoted + " ] && logger -t torvane " +
             ShellQuote("cannot remove the old launcher " + oldExe.string()) + " 2>/dev/null",
         "rm -f \"$0\""});
    return lines;
}

std::filesystem::path WriteScript(const std::vector<std::string>& lines,
                                  const std::filesystem::path& folder) {
    std::filesystem::path dir = folder.empty() ? std::filesystem::temp_directory_path() : folder;
    std::string name = (dir / "tmpXXXXXX.sh").string();
    // The suffix length 3 keeps ".sh" while mkstemps replaces the six Xs; the script runs through
    // /bin/sh, so it needs no execute bit.
    int fd = mkstemps(name.data(), 3);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemps " + name);
    std::string text = "#!/bin/sh\n";
    for (const std::string& line : lines) text += line + "\n";
    ssize_t written = write(fd, text.data(), text.size());
    int writeError = errno;
    close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
        unlink(name.c_str());
        throw std::system_error(writeError, std::generic_category(), "write " + name);
    }
    return name;
}

bool StartScriptDetached(const std::filesystem::path& script) {
    return StartDetached({"/bin/sh", script.string()}, false);
}

}  // namespace platform
