// Public: line splitting shared by the line-based text formats (the protected-text
// catalogue, the operator's settings file). Pure functions.
#pragma once

#include <algorithm>
#include <string_view>

namespace torvane {

inline std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Calls visit(line, lineNumber) for every line of UTF-8 `content`, numbered from 1,
// after dropping a leading UTF-8 BOM, the CR of a CRLF end and blanks at both ends.
template <class Visit>
void ForEachTrimmedLine(std::string_view content, Visit visit) {
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (content.starts_with(kUtf8Bom)) content.remove_prefix(kUtf8Bom.size());
    int number = 0;
    while (!content.empty()) {
        const std::size_t end = std::min(content.find('\n'), content.size());
        std::string_view line = content.substr(0, end);
        content.remove_prefix(std::min(end + 1, content.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        visit(TrimBlanks(line), ++number);
    }
}

}  // namespace torvane
