// Internal. The byte-exchange step of the configuration data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "forwarding/config/ConfigFormat.h"

namespace morvex {

using SwapTable = std::array<int32_t, format::kSwapNumbers>;

// Reads the table's numbers last first as 49 pairs and exchanges the bytes of
// each pair in that order. Returns false, leaving the buffer untouched, when a
// position lies outside the buffer.
bool applySwap(const SwapTable& table, uint8_t* buffer, size_t size);

// The inverse of applySwap: the same pairs, first pair first.
bool undoSwap(const SwapTable& table, uint8_t* buffer, size_t size);

}  // namespace morvex
