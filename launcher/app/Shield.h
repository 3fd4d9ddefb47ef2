// Public. Releasing and starting the forwarding library. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kShieldLibraryName = "libmorvexAPI.so";
inline constexpr std::string_view kShieldResourceName = "APIDLL";

class TShield {
public:
    // `folder` is the executable's folder, where the library is written and loaded from.
    explicit TShield(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The probe by bare name; on failure the resource is written beside the executable.
    void Prepare();
    // Loads the library by its full path (once; later calls reuse the handle) and calls
    // morvexStart with `shieldInfo` as NUL-terminated ANSI text on a thread of its own, since
    // the call blocks for up to about 18 seconds. `done` (optional) runs on that thread after
    // the call. False when the file, the load or the export is missing.
    bool Start(const std::string& shieldInfo, std::function<void(int)> done = {});

    void* Handle() const { return handle_; }

private:
    std::filesystem::path folder_;
    void* handle_ = nullptr;
};

}  // namespace torvane
