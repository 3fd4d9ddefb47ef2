// Public. A small INI file: "[section]" lines and "key=value" lines, UTF-8 text. Reads what it
// writes and what common editors write (a byte-order mark, CRLF line ends, blanks around keys
// and values, ";" or "#" comments). Keys and sections match without regard to ASCII case.
// Not thread-safe; one owner.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class TIniFile {
public:
    // An empty file when `path` does not exist. Throws std::runtime_error naming the file when
    // it exists but cannot be read or is larger than 1 MiB.
    static TIniFile Load(const std::filesystem::path& path);
    static TIniFile Parse(std::string_view text);

    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    // Windows rules: a whole decimal number, true when not 0; anything else gives `fallback`.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    // Throws std::invalid_argument for a line break anywhere or an "=" in the key.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;
    // Writes Text() in one step (the old file stays whole if writing fails). Throws
    // std::system_error naming the file.
    void Save(const std::filesystem::path& path) const;

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* Find(std::string_view section);
    const Section* Find(std::string_view section) const;

    std::vector<Section> sections_;
};

}  // namespace torvane
