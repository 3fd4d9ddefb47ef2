// The two scripts the launcher starts about itself, in the system's own script language.
#include "platform/Paths.h"
#include "platform/chores/Scripts.h"

namespace platform {

void KillSelfScript() {
    try {
        std::vector<std::string> lines = IdleSelfLines();
        for (std::string& line : KillByNameLines(ExecutablePath().filename().string()))
            lines.push_back(std::move(line));
        StartScriptDetached(WriteScript(lines));
    } catch (const std::exception&) {
        // Nothing else can be done for a launcher that is ending anyway.
    }
}

void RestartScript(const std::filesystem::path& oldExe, const std::filesystem::path& newExe) {
    try {
        StartScriptDetached(WriteScript(RestartLines(oldExe, newExe)));
    } catch (const std::exception&) {
    }
}

}  // namespace platform
