// Shared by the log tests: a settable clock, a scratch folder, file contents.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/log/LogClock.h"

namespace logtest {

// The time every test clock returns; set before logging.
inline torvane::TLocalTime gNow{2024, 5, 1, 14, 3, 9};
inline torvane::TLocalTime FixedNow() {
    return gNow;
}

// The bytes a diary file holds for `text`: UTF-16LE code units.
std::string Utf16Le(std::u16string_view text);
inline const std::string kBom = "\xFF\xFE";

std::string ReadBytes(const std::filesystem::path& file);

// "<folder>/<prefix>YYYY-MM-DD(<this process's number>).log"
std::filesystem::path DiaryFile(const std::filesystem::path& folder, const char* date,
                                const std::string& prefix = "");

// A fresh folder per test, removed after; the clock is reset to gNow's default.
class LogFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dir_;
};

}  // namespace logtest
