// Public. Fresh GUIDs as text. Thread-safe.
#pragma once

#include <string>

namespace torvane {

// A random (version 4) GUID as 32 upper-case hexadecimal characters, without
// braces or hyphens. Throws std::runtime_error if no randomness is available.
std::string NewGuidText();

}  // namespace torvane
