/*
 * Parses INI text into an ordered list of sections, each holding ordered key-value entries,
 * keeping only the first occurrence of a section or key name under ASCII-case-insensitive
 * comparison. Load caps the file size and reads it whole before handing it to Parse. Read and
 * ReadBool search sections and entries linearly with the same comparison, Write replaces a value
 * in place or appends a new entry or section, and Text serialises everything back in order. Save
 * writes that text through an atomic file write.
 */
#include "launcher/core/launch/IniFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/process/AtomicFile.h"

namespace torvane {
namespace {

// 1 MiB, checked before the whole file is read into memory.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;
// The UTF-8 byte-order mark, dropped only at the very start of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    // Dropping '\r' lets CRLF lines parse like LF lines; other whitespace is kept.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Only A to Z are lowered, so bytes of non-ASCII UTF-8 characters must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    // The four-iterator form returns false for texts of different lengths.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The form under which SameName finds two names equal.
std::string NameKey(std::string_view name) {
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
    return key;
}

}  // namespace

TIniFile TIniFile::Load(const std::filesystem::path& path) {
    std::error_code error;
    // With the error_code form a stat error also reads as "no file" and yields an empty TIniFile.
    if (!std::filesystem::exists(path, error)) return {};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileSize) {
        throw std::runtime_error("cannot read settings file " + path.string() +
                                 (error ? ": " + error.message() : ": larger than 1 MiB"));
    }
    std::ifstream file(path, std::ios::binary);
    // Only bad() is checked below, since reaching end of stream here is expected.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw std::runtime_error("cannot read settings file " + path.string());
    return Parse(text);
}

TIniFile TIniFile::Parse(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    TIniFile ini;
    // The first of repeated keys wins, also across repeated sections. Names seen so far are
    // looked up by their lower-cased form so that a large file costs linear time.
    std::unordered_map<std::string, std::size_t> sectionIndex;
    std::vector<std::unordered_set<std::string>> keysSeen;  // per entry of ini.sections_
    // Empty until the first section header, so key lines before any header are dropped.
    std::optional<std::size_t> current;
    while (!text.empty()) {
        // For a last line without '\n', end is the text size; the min below keeps remove_prefix
        // from going past the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // A comment must start the trimmed line; a ";" after a value stays part of the value.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // "[a" is not a header and, lacking '=', is skipped; "[ Net ]" names the section "Net".
        if (line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            // A repeated section maps to its first index, so "[Net]" then "[NET]" both fill entry
            // 0 and the first spelling is kept.
            const auto [found, added] = sectionIndex.try_emplace(NameKey(name), keysSeen.size());
            if (added) {
                ini.sections_.push_back(Section{std::string(name), {}});
                keysSeen.emplace_back();
            }
            current = found->second;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        // Empty keys are dropped, and a failed insert drops a repeat: "a=1" then "A=2" keeps 1.
        // The split is at the first '=', so a value may contain '='.
        if (!key.empty() && keysSeen[*current].insert(NameKey(key)).second) {
            ini.sections_[*current].entries.push_back(
                {std::string(key), std::string(Trim(line.substr(equals + 1)))});
        }
    }
    return ini;
}

std::optional<std::string> TIniFile::Read(std::string_view section, std::string_view key) const {
    const Section* found = Find(section);
    if (found == nullptr) return std::nullopt;
    for (const Entry& entry : found->entries) {
        if (SameName(entry.key, key)) return entry.value;
    }
    return std::nullopt;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    const std::optional<std::string> value = Read(section, key);
    if (!value) return fallback;
    long number = 0;
    const char* end = value->data() + value->size();
    // from_chars accepts a leading minus but no plus sign: "1" and "-3" give true, "0" gives
    // false, and "yes", "1x", "" or a number overflowing long give the fallback.
    const auto [stop, error] = std::from_chars(value->data(), end, number);
    if (error != std::errc() || stop != end) return fallback;
    return number != 0;
}

void TIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    const auto breaksLine = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    // A line break would make extra lines on reload, and an '=' in the key would move the split
    // point.
    if (breaksLine(section) || breaksLine(key) || breaksLine(value) || key.find('=') != key.npos) {
        throw std::invalid_argument("settings entry would break the file's lines");
    }
    Section* found = Find(section);
    // A new section goes at the end; found points at the element just added.
    if (found == nullptr) found = &sections_.emplace_back(Section{std::string(section), {}});
    for (Entry& entry : found->entries) {
        if (SameName(entry.key, key)) {
            // The key keeps its existing spelling; only the value changes.
            entry.value = value;
            return;
        }
    }
    found->entries.push_back({std::string(key), std::string(value)});
}

std::string TIniFile::Text() const {
    std::string text;
    for (const Section& section : sections_) {
        // A blank line between sections; no sections give an empty text.
        if (!text.empty()) text += '\n';
        text += '[' + section.name + "]\n";
        for (const Entry& entry : section.entries) text += entry.key + '=' + entry.value + '\n';
    }
    return text;
}

void TIniFile::Save(const std::filesystem::path& path) const {
    // Mode 0600: read and write for the owner only.
    platform::WriteFileAtomically(path, Text(), 0600);
}

TIniFile::Section* TIniFile::Find(std::string_view section) {
    // Reuses the const search; casting away const is sound because this object is not const.
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

const TIniFile::Section* TIniFile::Find(std::string_view section) const {
    for (const Section& candidate : sections_) {
        if (SameName(candidate.name, section)) return &candidate;
    }
    return nullptr;
}

}  // namespace torvane
