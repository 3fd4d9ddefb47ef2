// Test program: reads its own configuration block the way the launcher does (first thing,
// before its logger runs) and prints the title; on failure ReadLauncherConfigOrTerminate
// ends it.
#include <iostream>

#include "launcher/core/LauncherConfig.h"
#include "launcher/log/Log.h"

int main() {
    const torvane::TLauncherConfig config = torvane::ReadLauncherConfigOrTerminate();
    torvane::StartLogger();
    std::cout << config.Title.Utf8() << '\n';
    torvane::StopLogger();
    return 0;
}
