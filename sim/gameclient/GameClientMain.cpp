// torvane-gameclient: a stand-in game client for the micro-client service, run by hand or
// started by the launcher as its game client (see kStandInUsage).

#include <iostream>
#include <string>
#include <string_view>

#include "sim/gameclient/LaunchedClient.h"
#include "sim/gameclient/StandInArguments.h"

int main(int argc, char** argv) {
    using namespace torvane::sim;
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") {
        std::cout << kStandInUsage;
        return 0;
    }
    if (argc == 2 && !first.starts_with("--")) return RunLaunchedClient(first, argv[0]);
    try {
        const auto report =
            RunStandInClient(ParseStandInArguments(std::vector<std::string>(argv + 1, argv + argc)));
        std::cout << SummaryText(report);
        return report.Passed() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "torvane-gameclient: " << error.what() << "\n" << kStandInUsage;
        return 2;
    }
}
