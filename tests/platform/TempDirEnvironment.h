// Points the temporary folder's variables (TMPDIR on Linux, TMP and TEMP on Windows) somewhere
// else for a while.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Environment.h"
#include "platform/ProcessNumber.h"

namespace torvane::test {

// Restores the variables as they were when it ends.
class ScopedTempDirVariables {
public:
    ScopedTempDirVariables() {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            saved_[i] = platform::GetEnvironment(kVariables[i]);
        }
    }
    ~ScopedTempDirVariables() {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            platform::SetEnvironment(kVariables[i], saved_[i]);
        }
    }
    ScopedTempDirVariables(const ScopedTempDirVariables&) = delete;
    ScopedTempDirVariables& operator=(const ScopedTempDirVariables&) = delete;

    // Points the variables at `folder`, or removes them for nothing.
    void PointAt(const std::optional<std::filesystem::path>& folder) {
        for (const char* name : kVariables) {
            platform::SetEnvironment(name, folder ? std::optional(folder->string()) : std::nullopt);
        }
    }

private:
    static constexpr std::array<const char*, 3> kVariables = {"TMPDIR", "TMP", "TEMP"};
    std::array<std::optional<std::string>, kVariables.size()> saved_;
};

// A fresh folder as the temporary folder of one test.
class TempDirEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("paths_test_" + std::to_string(platform::ProcessNumber()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        variables_.PointAt(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void PointAt(const std::optional<std::filesystem::path>& folder) { variables_.PointAt(folder); }

    ScopedTempDirVariables variables_;
    std::filesystem::path dir_;
};

}  // namespace torvane::test
