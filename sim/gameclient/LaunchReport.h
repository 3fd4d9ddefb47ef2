// The report the stand-in client writes when the launcher starts it: "name=value" lines, one
// per launch-block field, plus what it saw of its command line and folder.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "launcher/core/launch/LaunchBlock.h"

namespace torvane::sim {

using TReport = std::map<std::string, std::string>;

// Deciphers and reads the Base64 launch-block text; throws with the reason on any fault.
TLaunchBlockFields DecodeLaunchBlockText(std::string_view text, std::string_view password);

void AddFields(TReport& report, const TLaunchBlockFields& fields);

// "name=value" lines; a line break inside a value is written as "\n".
std::string ReportText(const TReport& report);
TReport ParseReport(std::string_view text);

// The report's name for the client with process id `pid`.
std::string LaunchReportFileName(long pid);

}  // namespace torvane::sim
