// The two scripts the launcher starts about itself, in the system's own script language.
#include "platform/Paths.h"
#include "platform/chores/Scripts.h"

namespace platform {

void KillSelfScript() {
    try {
        StartScriptDetached(WriteScript(KillByNameLines(ExecutablePath().filename().string())));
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
