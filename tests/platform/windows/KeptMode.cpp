#include "tests/platform/KeptMode.h"

namespace torvane::test {

namespace fs = std::filesystem;

// A file is read-only or not; either way everybody may read it.
fs::perms KeptMode(fs::perms given) {
    const bool writable = (given & fs::perms::owner_write) != fs::perms::none;
    return writable ? fs::perms(0666) : fs::perms(0444);
}

}  // namespace torvane::test
