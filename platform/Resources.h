// Public. Files carried inside the executable, found by name.
//
// Files are embedded at build time with the CMake function torvane_embed_resources
// (cmake/EmbedResources.cmake). Lookup is safe from any thread once main() runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// The bytes of the resource called `name` (ASCII letters compared without case,
// as resource names of the original system are), or nothing when none is embedded.
std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name);

namespace detail {

// Linux: called by the sources that torvane_embed_resources generates, before main(). (Windows
// images carry their files as resources of their own, found without registration.)
// REQUIRES: name and the bytes stay valid for the life of the program (string literal, embedded
// data).
void RegisterResource(std::string_view name, const std::uint8_t* begin, const std::uint8_t* end);

}  // namespace detail

}  // namespace platform
