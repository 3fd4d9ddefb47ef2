// Internal. The three sources of the IP data, tried in order by createIPData:
// the configuration servers, the local IP file, the built-in data.
// Runs on the caller of the start; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "forwarding/config/IPData.h"
#include "forwarding/config/LinkConfig.h"
#include "forwarding/util/Result.h"

namespace morvex {

struct IpSourceOptions {
    bool useLocalIpFile = true;
    uint16_t configServerPort = 0;  // 0: the built-in port
    int connectDeadlineMs = 4000;
    std::string localIpFile;  // empty: localIpFilePath(InstanceInfoID)
};

// <application data folder>/qpxip/nimbra<InstanceInfoID>.ip
std::string localIpFilePath(int32_t instanceInfoId);

// Clears `ipData`, then tries the sources in order until one succeeds; the
// result is that of the last source tried.
Result createIPData(const LinkConfig& config, const IpSourceOptions& options, IPData& ipData);

Result createIPDataWithServer(const LinkConfig& config, const IpSourceOptions& options,
                              IPData& ipData);
Result createIPDataWithLocalFile(const LinkConfig& config, const IpSourceOptions& options,
                                 IPData& ipData);
Result createIPDataWithProConfig(const LinkConfig& config, IPData& ipData);

}  // namespace morvex
