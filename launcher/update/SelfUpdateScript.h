// Public. The script that replaces the launcher with its new version once the running
// launcher has exited. Safe from any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace torvane {

struct TSelfUpdateScript {
    std::string OldExe;                // the running launcher; deleted once its process has ended
    std::string OldCopy;               // its copy in the game folder, deleted
    std::string NewExe;                // started at the end
    std::vector<std::string> Targets;  // deleted, then each takes the source of its index
    std::vector<std::string> Sources;
    std::string ExtractFolder;  // removed unless it is the temporary folder itself
    pid_t WaitFor = 0;          // the process to outlive before OldExe is deleted; 0: none
};

// The script's lines, in the groups of the launcher's self-update: delete OldExe, delete
// OldCopy, delete each target, move each source onto its target, remove the unpacking
// folder, start NewExe, delete the script. Empty texts leave their group out.
std::vector<std::string> SelfUpdateScriptLines(const TSelfUpdateScript& script);

// Writes the script into the user's temporary folder as "<GUID>.sh" and starts it detached
// at idle priority, waiting for the calling process. Returns the script's path. Throws
// std::runtime_error when it cannot be written or started.
std::filesystem::path WriteSelfUpdateScript(TSelfUpdateScript script);

}  // namespace torvane
