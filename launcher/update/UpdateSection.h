// Public. The update section of the server information document (docs/formats/update-section.md):
// update items, the launcher's self-update fields and the protected files. Main thread only,
// like the server information it fills.
#pragma once

#include <string_view>

#include "launcher/serverlist/ServerInfo.h"

namespace torvane {

// Reads the "[UPDATE]" section that follows "[CONFIG]" in `document` into `info`: it
// replaces the update items, the self-update fields and the protected files. A document
// without the section leaves `info` as it is. Throws EConvertError naming the line for a
// malformed entry; `info` is then unchanged. Call it after TServerInfo::LoadFromStringNEW.
void LoadUpdateSection(TServerInfo& info, std::string_view document);

}  // namespace torvane
