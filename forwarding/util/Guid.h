// Internal. Identifier texts made from a fresh random (version 4) GUID.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace morvex {

std::array<uint8_t, 16> newGuid();

// 32 lowercase hexadecimal characters, no braces, no dashes: the first three
// fields as numbers, then the eight bytes of the last field.
std::string guidText();

}  // namespace morvex
