// Test support: sample configuration records, faulty blocks and scratch folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "launcher/core/LauncherConfig.h"

namespace torvane::test {

// Every field set to a value of its own (texts of several lengths, nonzero bytes).
TLauncherConfig SampleLauncherConfig();

// How a configuration block is made, rightly or wrongly.
enum class TBlockFault {
    kNone,                      // sealed, password 2 then password 1
    kEncipheredOnceWithFirst,   // a single pass with password 1
    kEncipheredOnceWithSecond,  // a single pass with password 2
    kPasswordsSwapped,          // password 1 then password 2
    kUnsealed,                  // right passwords, no check value
};
std::vector<std::uint8_t> MakeConfigBlock(const TLauncherConfig& config, TBlockFault fault);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// A fresh folder under the temporary folder, removed with its contents on destruction.
class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace torvane::test
