/*
 * Builds a POSIX shell script that finishes a self-update once the launcher has exited. The script
 * waits for the process, deletes the old launcher and every target, moves each source onto its
 * target, removes the extraction folder, starts the new launcher detached and finally deletes
 * itself. WriteSelfUpdateScript stamps the current pid as WaitFor, writes the lines to a uniquely
 * named file in the user temp folder and starts it detached.
 */
#include "launcher/update/SelfUpdateScript.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "common/GameFolderNames.h"
#include "common/Guid.h"
#include "platform/Paths.h"
#include "platform/chores/Scripts.h"

namespace torvane {
namespace {

using platform::ShellQuote;

// Deletes `file`, retrying each second until it is gone.
void AddDeleteLoop(std::vector<std::string>& lines, const std::string& label,
                   const std::string& file) {
    lines.push_back("# " + label);
    // rm -f succeeds on a missing file; a file that cannot be removed yet is retried every second.
    lines.push_back("while [ -e " + ShellQuote(file) + " ]; do rm -f " + ShellQuote(file) +
                    " || sleep 1; done");
}

}  // namespace

std::vector<std::string> SelfUpdateScriptLines(const TSelfUpdateScript& script) {
    std::vector<std::string> lines;
    if (!script.OldExe.empty()) {
        // kill -0 tests only whether the process exists; a WaitFor of 0 skips the wait.
        if (script.WaitFor > 0)
            lines.push_back("while kill -0 " + std::to_string(script.WaitFor) +
                            " 2>/dev/null; do sleep 1; done");
        AddDeleteLoop(lines, "DelMySelf", script.OldExe);
    }
    if (!script.OldCopy.empty()) AddDeleteLoop(lines, "DelMyOldExe", script.OldCopy);
    for (std::size_t i = 0; i < script.Targets.size(); ++i)
        AddDeleteLoop(lines, "DeleteDest" + std::to_string(i), script.Targets[i]);
    // Only index pairs are moved, although every target was deleted above.
    for (std::size_t i = 0; i < script.Sources.size() && i < script.Targets.size(); ++i) {
        const std::string source = ShellQuote(script.Sources[i]);
        lines.push_back("# moveFile" + std::to_string(i));
        lines.push_back("while [ -e " + source + " ]; do mv -f " + source + " " +
                        ShellQuote(script.Targets[i]) + " || sleep 1; done");
    }
    // The comparison uses trailing delimiters, so "/tmp" and "/tmp/" match and the user temp
    // folder itself is never removed.
    if (!script.ExtractFolder.empty() &&
        WithTrailingDelimiter(script.ExtractFolder) !=
            WithTrailingDelimiter(platform::UserTempDir().string()))
        lines.push_back("rm -rf " + ShellQuote(script.ExtractFolder));
    if (!script.NewExe.empty()) {
        const std::string exe = ShellQuote(script.NewExe);
        const std::string folder =
            ShellQuote(std::filesystem::path(script.NewExe).parent_path().string());
        lines.push_back("chmod +x " + exe);
        // The subshell starts the new launcher in its own folder and detaches its input and
        // output, so the script can go on and end.
        lines.push_back("(cd " + folder + " && exec " + exe + ") </dev/null >/dev/null 2>&1 &");
    }
    // "$0" is the script's own path.
    lines.push_back("rm -f \"$0\"");
    return lines;
}

std::filesystem::path WriteSelfUpdateScript(TSelfUpdateScript script) {
    // The script is taken by value, so stamping the pid leaves the caller's copy unchanged.
    script.WaitFor = getpid();
    const std::filesystem::path file = platform::UserTempDir() / (NewGuidText() + ".sh");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n";
        for (const std::string& line : SelfUpdateScriptLines(script)) out << line << '\n';
        // The stream closes at the brace, before the script is started.
        if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    }
    if (!platform::StartScriptDetached(file))
        throw std::runtime_error("cannot start " + file.string());
    return file;
}

}  // namespace torvane
