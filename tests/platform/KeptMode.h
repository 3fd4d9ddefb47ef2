// The permissions a file shows once it has been given some: Linux keeps all of them; Windows
// keeps only whether the file may be written.
#pragma once

#include <filesystem>

namespace torvane::test {

// What std::filesystem::status reports for a file whose permissions were set to `given`.
std::filesystem::perms KeptMode(std::filesystem::perms given);

}  // namespace torvane::test
