// An expected path written with "/" in a test, as the system writes it ("\" on Windows).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torvane::test {

inline std::string SystemPath(std::string_view slashed) {
    return std::filesystem::path(slashed).make_preferred().string();
}

}  // namespace torvane::test
