// Internal to the launch probe. The report a probe writes about its start: "name=value" lines,
// one per launch-block field, plus what the probe saw of its command line and folder.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "launcher/core/launch/LaunchBlock.h"

namespace torvane::probe {

using TReport = std::map<std::string, std::string>;

// Deciphers and reads the Base64 launch-block text; throws with the reason on any fault.
TLaunchBlockFields DecodeLaunchBlockText(std::string_view text, std::string_view password);

void AddFields(TReport& report, const TLaunchBlockFields& fields);

// "name=value" lines; a line break inside a value is written as "\n".
std::string ReportText(const TReport& report);
TReport ParseReport(std::string_view text);

// The report's name for the probe with process id `pid`.
std::string ReportFileName(long pid);

}  // namespace torvane::probe
