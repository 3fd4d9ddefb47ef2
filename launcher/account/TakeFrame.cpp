#include "launcher/account/EDcode.h"

namespace torvane {
namespace {

// The text after the frame start, or nullopt when source offers no usable start.
std::optional<std::string_view> AfterFrameStart(std::string_view source, char startChar) {
    if (source.size() >= 2 && source.front() == startChar) return source.substr(1);
    const std::size_t start = source.find(startChar);
    // A lone start character is not used here: it is kept whole for the next read.
    if (start == std::string_view::npos || source.size() < 2) return std::nullopt;
    return source.substr(start + 1);
}

}  // namespace

void TakeFrame(std::string_view source, char startChar, char endChar, std::string& rest,
               std::string& data) {
    // Results are built apart first: rest or data may hold the text source views.
    std::string newRest, newData;
    if (const auto content = AfterFrameStart(source, startChar)) {
        const std::size_t end = content->find(endChar);
        if (end == std::string_view::npos) {
            newRest.reserve(content->size() + 1);
            newRest.push_back(startChar);
            newRest.append(*content);
        } else {
            newData.assign(content->substr(0, end));
            newRest.assign(content->substr(end + 1));
        }
    } else if (source.size() == 1 && source.front() == startChar) {
        newRest.assign(source);
    }
    rest = std::move(newRest);
    data = std::move(newData);
}

}  // namespace torvane
