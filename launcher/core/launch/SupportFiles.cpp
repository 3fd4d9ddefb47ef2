/*
 * Copies resources carried inside the launcher into the game folder before a launch.
 * ReleaseSupportFiles sends the sound list, the client and the filter file through Release.
 * Release looks up each resource, resolves its game-relative name with GameFilePath, creates the
 * parent folders and writes the file atomically, collecting each failure instead of stopping.
 * ReleaseD3DX9Library writes the helper library beside the launcher only when the loader cannot
 * already find one of that name, and it drops any error.
 */
#include "launcher/core/launch/SupportFiles.h"

#include <exception>
#include <optional>
#include <span>

#include "common/GameFolderNames.h"
#include "platform/Resources.h"
#include "platform/chores/LibraryProbe.h"
#include "platform/process/AtomicFile.h"

namespace torvane {
namespace {

// True when the bytes open with the ELF signature or with a "#!" script line. An empty span
// matches neither, so it yields false.
bool LooksNative(std::span<const std::uint8_t> bytes) {
    const auto startsWith = [&](std::string_view head) {
        return bytes.size() >= head.size() &&
               std::equal(head.begin(), head.end(), bytes.begin(),
                          [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    };
    return startsWith(
               "\x7f"
               "ELF") ||
           startsWith("#!");
}

// Writes one resource to `name` under gameDir, adding to `failures` when that fails. A
// resource not carried is a failure unless it is optional.
void Release(std::string_view resource, const std::filesystem::path& gameDir, std::string_view name,
             bool optional, bool mayRun, std::vector<TReleaseFailure>& failures) {
    const auto bytes = platform::FindResource(resource);
    if (!bytes) {
        if (!optional) failures.push_back({std::string(resource), "not carried by the launcher"});
        return;
    }
    try {
        const std::optional<std::filesystem::path> target = GameFilePath(gameDir, name);
        // GameFilePath returns no path for a name that would resolve outside gameDir. That case is
        // thrown so the catch below records it the same way as any write error.
        if (!target) throw EUnsafePath(std::string(name) + " leaves the game folder");
        std::filesystem::create_directories(target->parent_path());
        // Only a resource released with mayRun gets 0755, and only when its bytes look native.
        // Everything else gets 0644, including a client whose bytes are not native.
        const mode_t mode = mayRun && LooksNative(*bytes) ? 0755 : 0644;
        platform::WriteFileAtomically(*target, *bytes, mode);
    } catch (const std::exception& error) {
        failures.push_back({std::string(resource), error.what()});
    }
}

}  // namespace

std::vector<TReleaseFailure> ReleaseSupportFiles(const std::filesystem::path& gameDir,
                                                 const std::string& clientFileName) {
    std::vector<TReleaseFailure> failures;
    Release(kSoundListResource, gameDir, "Wav\\sound2.lst", true, false, failures);
    Release(kClientResource, gameDir, clientFileName, false, true, failures);
    Release(kFilterResource, gameDir, "Data\\Filter.dat", true, false, failures);
    return failures;
}

void ReleaseD3DX9Library(const std::filesystem::path& folder) {
    const auto bytes = platform::FindResource(kD3DX9Resource);
    if (!bytes || platform::LibraryLoads(std::string(kD3DX9LibraryName))) return;
    try {
        platform::WriteFileAtomically(folder / kD3DX9LibraryName, *bytes, 0644);
    } catch (const std::exception&) {
    }
}

}  // namespace torvane
