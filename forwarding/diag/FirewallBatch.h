// Internal. The firewall batch: one netsh line that allows incoming TCP
// connections to loopback addresses, written beside the executable and run by
// the firewall fix when the loopback self-test fails. Safe from any thread.
#pragma once

#include <string>

#include "forwarding/util/Result.h"

namespace morvex {

inline constexpr char kFirewallBatchName[] = "pelvoradi.bat";

// The batch's one line (UTF-8), without a line end.
std::string firewallBatchLine();

// Writes the batch into `folder` in the ANSI code page, replacing any file of
// that name; returns its path in `path`. Failure reasons as writeFile's.
Result writeFirewallBatch(const std::string& folder, std::string& path);

// Whether the text after the path's last "." is exactly "exe", "EXE", "bat"
// or "BAT".
bool isLaunchable(const std::string& path);

}  // namespace morvex
