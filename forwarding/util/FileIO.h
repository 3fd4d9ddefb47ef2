// Internal. Whole-file helpers. Safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forwarding/util/Result.h"

namespace morvex {

// The file's bytes; empty when it cannot be opened or is empty.
std::vector<uint8_t> readWholeFile(const std::string& path);

// Creates every missing folder of the path's chain, then writes (replacing or
// appending). Failure reasons: 创建目录"<folder>"失败。 / 创建文件"<path>"失败 /
// 写文件"<path>"失败.
Result writeFile(const std::string& path, const uint8_t* data, size_t size, bool append);

}  // namespace morvex
