// Internal. The library's configuration record and node list.
// linkConfig() is written once by the start (before any other library thread
// runs) and only read afterwards; ipData() is safe from any thread.
#pragma once

#include "forwarding/config/IPData.h"
#include "forwarding/config/LinkConfig.h"

namespace morvex {

LinkConfig& linkConfig();
IPData& ipData();

}  // namespace morvex
