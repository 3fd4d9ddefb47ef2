// Public. Libraries the launcher carries as resources, kept beside the executable. Main
// thread only.
//
// A library file may be mapped by another running launcher: it is never truncated or
// written in place, only replaced whole by a new file renamed over it, and only when its
// bytes differ from the resource.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torvane {

// Looks for `fileName` beside the executable (`folder`) first: when it is there, brings it
// in line with the resource `resourceName` and probes it by that path. Otherwise probes the
// bare name (the loader's search order) and, when that fails, writes the resource beside the
// executable. Every probe is released again; a missing resource or a failed write is passed
// over. Returns whether a probe loaded.
bool ProbeOrReleaseModule(std::string_view fileName, std::string_view resourceName,
                          const std::filesystem::path& folder);

// Makes the file hold the resource: nothing is written when it does already; otherwise a
// new file replaces it in one step. False when there is no such resource or the file
// cannot be written.
bool WriteResourceToFile(std::string_view resourceName, const std::filesystem::path& file);

}  // namespace torvane
