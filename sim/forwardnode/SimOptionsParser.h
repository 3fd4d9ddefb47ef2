// Command line of torvane-nodesim:
//   --node IP (repeatable)  --port N  --rule ID:LISTENIP:PORT=TARGETIP:PORT (repeatable)
//   --instance N  --customer N  --secret TEXT  --check N  --salt TEXT
//   --config-server IP:PORT --ip-data FILE   (the configuration server)
//   --drop-after BYTES  --delay MS  --refuse-login first|second|text:MESSAGE
//   --refuse-main  --ban IP (repeatable)  --dual-mode
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/forwardnode/NodeSimulator.h"

namespace torvane::sim {

struct SimCommandLine {
    SimOptions options;
    uint32_t configIp = 0;
    uint16_t configPort = 0;  // 0: no configuration server
    std::string ipDataFile;
};

// Fails with a reason naming the argument that could not be read.
morvex::Result parseCommandLine(const std::vector<std::string>& args, SimCommandLine& out);

}  // namespace torvane::sim
