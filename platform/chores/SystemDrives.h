// Public. Where the system keeps its file systems and its settings, for the game folder search.
// Safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Windows: the logical drive roots ("C:\") in the system's order, leaving out drives of unknown
// type and CD-ROM drives. Linux has no drive letters: always empty.
std::vector<std::string> LogicalDriveRoots();

// Windows: the text value `value` of the key `key` (a path below HKEY_LOCAL_MACHINE, as a
// 32-bit program sees it), opened for reading; empty when the key or the value is missing or
// holds no text. Linux has no system registry: always empty.
std::string ReadMachineRegistryText(std::string_view key, std::string_view value);

}  // namespace platform
