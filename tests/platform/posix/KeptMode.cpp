/*
 * On POSIX the permissions given are the ones kept, so they come back unchanged.
 */
#include "tests/platform/KeptMode.h"

namespace torvane::test {

std::filesystem::perms KeptMode(std::filesystem::perms given) {
    return given;
}

}  // namespace torvane::test
