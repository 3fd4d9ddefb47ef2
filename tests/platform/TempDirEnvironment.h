// Points the temporary folder's variables (TMPDIR on Linux, TMP and TEMP on Windows) at a fresh
// folder for one test and restores them after.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Environment.h"
#include "platform/ProcessNumber.h"

namespace torvane::test {

class TempDirEnvironment : public ::testing::Test {
protected:
    static constexpr std::array<const char*, 3> kVariables = {"TMPDIR", "TMP", "TEMP"};

    void SetUp() override {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            saved_[i] = platform::GetEnvironment(kVariables[i]);
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("paths_test_" + std::to_string(platform::ProcessNumber()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        PointAt(dir_);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            platform::SetEnvironment(kVariables[i], saved_[i]);
        }
        std::filesystem::remove_all(dir_);
    }

    // Points the variables at `folder`, or removes them for nothing.
    void PointAt(const std::optional<std::filesystem::path>& folder) {
        for (const char* name : kVariables) {
            platform::SetEnvironment(name, folder ? std::optional(folder->string()) : std::nullopt);
        }
    }

    std::filesystem::path dir_;
    std::array<std::optional<std::string>, kVariables.size()> saved_;
};

}  // namespace torvane::test
