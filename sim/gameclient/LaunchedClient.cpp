#include "sim/gameclient/LaunchedClient.h"

#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <thread>

#include "LaunchBlockPassword.h"
#include "platform/ProcessNumber.h"
#include "platform/process/AtomicFile.h"
#include "sim/gameclient/LaunchReport.h"
#include "sim/gameclient/StandInArguments.h"

namespace torvane::sim {
namespace {

constexpr std::chrono::minutes kLifetime(5);

// The file is replaced whole, so a reader never sees half a text. The text is echoed only when
// stdout is a terminal.
void WriteText(const std::string& file, const std::string& text) {
    platform::WriteFileAtomically(file, text);
    if (isatty(STDOUT_FILENO)) std::cout << text << std::flush;
}

// As a client would, until it is ended from outside; the limit keeps a forgotten one from
// lingering.
int StayRunning() {
    std::this_thread::sleep_for(kLifetime);
    return 0;
}

int RunOptions(const TLaunchBlockFields& fields) {
    const std::string summaryFile = "standin-" + std::to_string(platform::ProcessNumber()) + ".txt";
    try {
        // "--game" with the current folder is put first, so the options file need not name the
        // game folder.
        std::vector<std::string> arguments{"--game", std::filesystem::current_path().string()};
        for (std::string& word : ReadOptionsFile(kStandInOptionsFile))
            arguments.push_back(std::move(word));
        TStandInOptions options = ParseStandInArguments(arguments);
        // Set after parsing, so the block's listen port overrides any --port the options file
        // gives.
        options.Port = static_cast<std::uint16_t>(fields.ListenPort);
        // A client waiting for the launcher's close says early that everything arrived.
        options.AllAnswered = [&](const TStandInReport& answered) {
            // This early summary is later overwritten by the one written after the run ends.
            if (options.WaitForClose) WriteText(summaryFile, SummaryText(answered));
        };
        const TStandInReport report = RunStandInClient(options);
        WriteText(summaryFile, SummaryText(report));
        return report.Passed() ? 0 : 1;
    } catch (const std::exception& error) {
        WriteText(summaryFile, std::string("error: ") + error.what() + "\n");
        return 2;
    }
}

}  // namespace

int RunLaunchedClient(std::string_view blockText, std::string_view programName) {
    TReport report;
    // Recorded as "2" because main only comes here with exactly one argument after the program
    // name.
    report["argc"] = "2";
    report["argv0"] = programName;
    report["cwd"] = std::filesystem::current_path().string();
    TLaunchBlockFields fields;
    try {
        fields = DecodeLaunchBlockText(blockText, kLaunchBlockPassword);
        AddFields(report, fields);
    } catch (const std::exception& error) {
        report["error"] = error.what();
    }
    // The report is written before any other step, even when the block did not decode, so every
    // run leaves one.
    WriteText(LaunchReportFileName(platform::ProcessNumber()), ReportText(report));
    if (report.count("error")) return 2;
    // A nonzero MiniMode is not enough on its own: the options file must also be in the current
    // folder, otherwise the client just stays running.
    if (fields.MiniMode && std::filesystem::exists(kStandInOptionsFile)) return RunOptions(fields);
    return StayRunning();
}

}  // namespace torvane::sim
