// Public. Libraries the launcher carries as resources: first looked for by bare name; only
// when that fails is the resource written beside the executable. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torvane {

// Probes `fileName` by bare name (the loader's search order) and releases the probe. When the
// probe fails, writes the resource `resourceName` to `folder`/`fileName`; a missing resource or
// a failed write is passed over. Returns whether the probe succeeded.
bool ProbeOrReleaseModule(std::string_view fileName, std::string_view resourceName,
                          const std::filesystem::path& folder);

// Writes the resource to the file, replacing it. False when there is no such resource or
// the file cannot be written.
bool WriteResourceToFile(std::string_view resourceName, const std::filesystem::path& file);

}  // namespace torvane
