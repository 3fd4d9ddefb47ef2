// Public. Writing the game client and its support files from the launcher's own resources
// into the game folder. Main thread only (a launch at a time).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

inline constexpr std::string_view kSoundListResource = "SOUNDFILE";  // optional
inline constexpr std::string_view kClientResource = "MIRFILE";
inline constexpr std::string_view kFilterResource = "FILTERDAT";  // optional
inline constexpr std::string_view kD3DX9Resource = "DXDLL32";     // optional
inline constexpr std::string_view kD3DX9LibraryName = "d3dx9_33.dll";

struct TReleaseFailure {
    std::string resource;
    std::string reason;
};

// Writes "SOUNDFILE" to Wav\sound2.lst, "MIRFILE" to `clientFileName` and "FILTERDAT" to
// Data\Filter.dat under `gameDir`, in the folders as the installation spells them
// (GameFilePath), creating the missing ones. A release may carry neither support file (the
// client keeps its own): one not carried is not written. Each file is replaced in
// one step, so a client still running from the old file keeps it intact; the client file is
// made executable when it is a program of this system. A failing step does not stop the
// others; the failures are returned in order.
std::vector<TReleaseFailure> ReleaseSupportFiles(const std::filesystem::path& gameDir,
                                                 const std::string& clientFileName);

// When the launcher carries the client's D3DX9 helper library and no library of that name
// loads by bare name, writes it into `folder` (the launcher's own). Errors are ignored: the
// client reports a missing library itself.
void ReleaseD3DX9Library(const std::filesystem::path& folder);

}  // namespace torvane
