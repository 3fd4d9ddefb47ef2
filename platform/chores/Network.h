// Public. Server address helpers. Safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when a dotted IPv4 address occurs anywhere in `text` (not anchored: "10.0.0.300"
// counts, it contains 10.0.0.30).
bool ContainsIPv4(std::string_view text);

// The first IPv4 address of `host` through the system resolver, as dotted text; empty when
// the name does not resolve. Blocks for the resolver's time.
std::string ResolveHost(std::string_view host);

}  // namespace platform
