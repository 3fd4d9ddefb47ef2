// Internal. Start and stop of the library: the behaviour behind the exports.
#pragma once

#include <cstdint>

#include "forwarding/util/StatusTable.h"

namespace morvex {

int32_t startLibrary(const char* data);
int32_t stopLibrary();

// The built-in status table, deciphered.
StatusTable builtInStatusTable();

// Receives every status report: 150 marks readiness, 170 alerts then marks the
// failure, 180 to 230 only alert. REQUIRES: the status lock is held.
void onStatusReport(const StatusRecord& record);

}  // namespace morvex
