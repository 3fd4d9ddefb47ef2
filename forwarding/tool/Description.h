// A readable description of a forwarding configuration, for the operator
// tool: "name = value" lines for the elements of the configuration record,
// "node = <group> <dotted address> <bias ms>" lines for the built-in node
// list, optional "configKey", "configIV" and "seed" lines; "#" starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forwarding/config/IPData.h"
#include "forwarding/config/LinkConfig.h"
#include "forwarding/util/Result.h"

namespace morvex {

struct Description {
    LinkConfig config;  // defIPData is built from `nodes`
    std::vector<IPDataEntry> nodes;
    std::string configKey;  // empty: the built-in key
    std::string configIv;
    uint32_t seed = 1;
};

Result parseDescription(const std::string& text, Description& out);

}  // namespace morvex
