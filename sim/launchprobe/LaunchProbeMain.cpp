// torvane-launchprobe <launch block text>
//
// Started by the launcher as its game client: deciphers the launch block, writes the report
// launchprobe-<pid>.txt into its current folder (the game folder), also to a terminal on its
// standard output, and then stays running, as a client would, until it is terminated or five
// minutes have passed. Exits 2 after reporting
// "error=<reason>" when the command line or the block is not right.

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>

#include "ProbePassword.h"
#include "platform/process/AtomicFile.h"
#include "sim/launchprobe/LaunchProbeReport.h"

namespace {

constexpr unsigned kLifetimeSeconds = 300;

void WriteReport(const torvane::probe::TReport& report) {
    const std::string text = torvane::probe::ReportText(report);
    platform::WriteFileAtomically(
        torvane::probe::ReportFileName(getpid()),
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (isatty(STDOUT_FILENO)) std::cout << text << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    torvane::probe::TReport report;
    report["argc"] = std::to_string(argc);
    report["argv0"] = argc > 0 ? argv[0] : "";
    report["cwd"] = std::filesystem::current_path().string();
    int status = 0;
    try {
        if (argc != 2) throw std::runtime_error("expected exactly one argument, the launch block");
        torvane::probe::AddFields(
            report, torvane::probe::DecodeLaunchBlockText(argv[1], kProbeLaunchBlockPassword));
    } catch (const std::exception& error) {
        report["error"] = error.what();
        status = 2;
    }
    WriteReport(report);
    if (status != 0) return status;
    alarm(kLifetimeSeconds);
    for (;;) pause();
}
