// Internal to platform/windows. Error reports of Win32 calls.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace platform::detail {

// The system's text for a Win32 error code, in UTF-8, without the trailing line end.
std::string WindowsErrorText(DWORD error);

// The errno value closest to a Win32 error code, for interfaces that report errno values.
int ErrnoFromWindowsError(DWORD error);

}  // namespace platform::detail

namespace platform {

// A runtime_error for a failed call: `what`, then the text of GetLastError().
inline std::runtime_error WindowsFailure(const std::string& what) {
    const DWORD error = GetLastError();
    return std::runtime_error(what + ": " + detail::WindowsErrorText(error) + " (" +
                              std::to_string(error) + ")");
}

}  // namespace platform
