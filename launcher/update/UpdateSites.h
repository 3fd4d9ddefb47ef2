// Public. Base addresses of the outside services the update tools ask (no trailing '/').
// Set them at start-up, before any tool runs; tests point them at a loopback site.
#pragma once

#include <string>

namespace torvane {

struct TUpdateSites {
    std::string Disk360 = "https://yunpan.360.cn";         // "/share/downloadfile" service
    std::string BaiduAlbum = "https://xiangce.baidu.com";  // "/picture/detail/" pages
};

// The process-wide settings. REQUIRES: changed only while no tool runs.
TUpdateSites& UpdateSites();

}  // namespace torvane
