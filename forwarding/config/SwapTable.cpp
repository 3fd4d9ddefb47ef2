/*
 * Exchanges bytes at pairs of positions taken from the table. Each call checks every position
 * first, so a table with a bad position changes nothing.
 */
#include "forwarding/config/SwapTable.h"

#include <utility>

namespace morvex {

namespace {

bool inside(const SwapTable& table, size_t size) {
    for (int32_t position : table)
        if (position < 0 || static_cast<size_t>(position) >= size) return false;
    return true;
}

// Pair p exchanges the bytes at table[2p] and table[2p + 1].
void exchangePair(const SwapTable& table, size_t pair, uint8_t* buffer) {
    std::swap(buffer[table[2 * pair + 1]], buffer[table[2 * pair]]);
}

}  // namespace

bool applySwap(const SwapTable& table, uint8_t* buffer, size_t size) {
    if (!inside(table, size)) return false;
    // Each exchange undoes itself, so running the pairs last first undoes undoSwap's first-first
    // order.
    for (size_t pair = table.size() / 2; pair-- > 0;) exchangePair(table, pair, buffer);
    return true;
}

bool undoSwap(const SwapTable& table, uint8_t* buffer, size_t size) {
    if (!inside(table, size)) return false;
    for (size_t pair = 0; pair < table.size() / 2; ++pair) exchangePair(table, pair, buffer);
    return true;
}

}  // namespace morvex
