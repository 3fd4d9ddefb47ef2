// Internal to the package builder: turns a client folder into a resource site tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace torvane::miniver {

struct TSiteOptions {
    std::filesystem::path ClientDir;
    std::filesystem::path OutDir;
    std::string Password;  // the micro-client password (UTF-8)
    std::int32_t ImagesPerPart = 100;
    std::vector<std::string> PakList;  // lines of a "pak.txt" list, plain or encoded
};

struct TSiteSummary {
    int Libraries = 0;
    int Parts = 0;
    int Files = 0;
    std::uint64_t BytesWritten = 0;
};

// Writes "MiniVer.dat", every library's part files (part p of Data\X.wzl at Data/X/X.wzl<p>)
// and every other file as name + ".z". Throws std::runtime_error naming the file at fault.
TSiteSummary BuildSite(const TSiteOptions& options);

// Where part `part` of library `name` ("\"-separated) lies below the site root.
std::filesystem::path PartPath(const std::string& name, std::int32_t part);

}  // namespace torvane::miniver
