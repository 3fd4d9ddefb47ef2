/*
 * Implements the log test helpers: UTF-16LE encoding, whole-file reads, expected diary file names
 * and a scratch folder for each test.
 */
#include "LogTestSupport.h"

#include <fstream>
#include <iterator>

#include "platform/ProcessNumber.h"

namespace logtest {

namespace fs = std::filesystem;

std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        // Low byte first, so 'A' (0x0041) becomes the bytes 0x41, 0x00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path DiaryFile(const fs::path& folder, const char* date, const std::string& prefix) {
    return folder / (prefix + date + "(" + std::to_string(platform::ProcessNumber()) + ").log");
}

void LogFolder::SetUp() {
    gNow = {2024, 5, 1, 14, 3, 9};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process number and test name keep folders apart across parallel runs and tests, and
    // leftovers from an earlier run are removed first.
    dir_ = fs::temp_directory_path() /
           ("log_test_" + std::to_string(platform::ProcessNumber()) + "_" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void LogFolder::TearDown() {
    fs::remove_all(dir_);
}

}  // namespace logtest
