// Internal. Status texts of the update tools and text comparison ignoring ASCII letter
// case. Pure, safe from any thread.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kCheckingText = "正在检查：";
inline constexpr std::string_view kUpdatingText = "正在更新：";
inline constexpr std::string_view kUpdateDoneText = "更新完成：";
inline constexpr std::string_view kUpdateFailedText = "更新失败：";
inline constexpr std::string_view kDownloadFailedText = "下载失败";

inline int CompareText(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int difference = lower(a[i]) - lower(b[i]);
        if (difference != 0) return difference;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

inline bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

}  // namespace torvane
