// Public. The browser the launcher's HTTP requests announce themselves as, where a site
// expects a browser.
#pragma once

namespace torvane {

inline constexpr const char* kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

}  // namespace torvane
