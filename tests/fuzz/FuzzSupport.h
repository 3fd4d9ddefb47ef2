// Helpers shared by the fuzz targets: views of the input, a split of it into a small
// selector and the rest, and a scratch folder that is emptied after every input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

namespace torvane::fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Takes the first input byte as a selector (0 when the input is empty).
inline std::uint8_t TakeByte(std::span<const std::uint8_t>& input) {
    if (input.empty()) return 0;
    const std::uint8_t first = input.front();
    input = input.subspan(1);
    return first;
}

// A folder of the process's own for one input, removed with everything in it afterwards.
class TScratch {
public:
    TScratch()
        : m_Path(std::filesystem::temp_directory_path() /
                 ("torvane-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_Path);
    }
    ~TScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    std::filesystem::path File(const std::string& name, std::span<const std::uint8_t> bytes) const {
        const auto file = m_Path / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

}  // namespace torvane::fuzz
