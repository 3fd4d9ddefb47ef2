// Public. The process's environment variables, names and values in UTF-8. Not safe against
// other threads reading or changing the environment at the same time.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of `name`, nothing when it is not set.
std::optional<std::string> GetEnvironment(const std::string& name);

// Sets `name` to `value`, or removes it for nothing (on Windows also for an empty value, which
// the system cannot hold).
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

}  // namespace platform
