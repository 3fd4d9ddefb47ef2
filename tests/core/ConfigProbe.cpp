// Test program: reads its own configuration block the way the launcher does and
// prints the title; on failure ReadLauncherConfigOrTerminate ends it.
#include <iostream>

#include "launcher/core/LauncherConfig.h"
#include "launcher/log/Log.h"

int main() {
    torvane::StartLogger();
    const torvane::TLauncherConfig config = torvane::ReadLauncherConfigOrTerminate();
    std::cout << config.Title.Utf8() << '\n';
    torvane::StopLogger();
    return 0;
}
