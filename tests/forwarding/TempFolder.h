// Test helpers: a temporary folder removed at the end of the scope (the same
// folder in a scenario's child process), and an environment variable
// restored at the end of the scope.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Environment.h"
#include "tests/forwarding/ChildProcess.h"

namespace morvex {

class TempFolder {
public:
    TempFolder() : path_((std::filesystem::temp_directory_path() / scratchName()).string()) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : name_(name), old_(platform::GetEnvironment(name)) {
        set(value);
    }
    ~ScopedEnvironment() { platform::SetEnvironment(name_, old_); }
    void set(const std::string& value) { platform::SetEnvironment(name_, value); }
    void unset() { platform::SetEnvironment(name_, std::nullopt); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace morvex
