// Public. Releasing and starting the forwarding library, and showing its alerts to the
// player. Main (GUI) thread only, except where noted.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kShieldLibraryName = TORVANE_SHIELD_LIBRARY;
inline constexpr std::string_view kShieldResourceName = "APIDLL";

class TShield {
public:
    // `folder` is the executable's folder, where the library is written and loaded from.
    explicit TShield(std::filesystem::path folder);
    // Lets a library thread that still waits on an alert go.
    ~TShield();
    TShield(const TShield&) = delete;
    TShield& operator=(const TShield&) = delete;

    // The probe by bare name; on failure the resource is written beside the executable.
    void Prepare();
    // Loads the library by its full path (once; later calls reuse the handle) and calls
    // morvexStart with `shieldInfo` as NUL-terminated ANSI text on a thread of its own, since
    // the call blocks for up to about 18 seconds. `done` (optional) runs on that thread after
    // the call. False when the file, the load or the export is missing. Before the call the
    // library's alerts are routed to ShowAlert.
    bool Start(const std::string& shieldInfo, std::function<void(int)> done = {});

    void* Handle() const { return handle_; }

    // One alert of the library (start failure, port conflict, node notice), from any
    // thread: logged, then shown as a message box on the GUI thread; returns when the
    // player has closed it (the library waits on that), or at once when the GUI is gone.
    void ShowAlert(const std::string& caption, const std::string& text);
    // Releases every waiting alert and shows no more: the GUI's event loop is ending.
    // Safe from any thread.
    void ReleaseAlerts();

private:
    struct AlertGate;
    std::filesystem::path folder_;
    void* handle_ = nullptr;
    std::shared_ptr<AlertGate> alerts_;
};

}  // namespace torvane
