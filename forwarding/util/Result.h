// Internal. Outcome of an operation that can fail: the library returns these
// records instead of raising.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace morvex {

struct Result {
    bool ok = true;
    std::string reason;  // empty on success; may be empty on failure too
    int32_t code = 0;    // system error code of the failing socket or file call, or 0

    static Result success() { return {}; }
    static Result failure(std::string reason, int32_t code = 0) {
        return {false, std::move(reason), code};
    }
};

}  // namespace morvex
