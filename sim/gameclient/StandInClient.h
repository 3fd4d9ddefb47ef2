#pragma once
// A stand-in for the game client's side of the micro-client protocol: it asks the service
// for images, files and sounds, reloads a library on every reload notice and confirms it,
// and checks that everything it asked for arrives correct (against a reference folder).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/gameclient/ClientScript.h"

namespace torvane::sim {

struct TStandInReport;

struct TStandInOptions {
    std::string Host = "127.0.0.128";
    std::uint16_t Port = 10555;
    std::filesystem::path GameDir;       // where the service writes
    std::filesystem::path ReferenceDir;  // the complete client folder
    std::vector<TClientRequest> Requests;
    // Outstanding requests are asked again when nothing arrived for this long.
    std::chrono::milliseconds ResendAfter{2000};
    std::chrono::seconds Timeout{120};
    // Stay connected, confirming reloads, until the service sends its closing notice.
    bool WaitForClose = false;
    // Called once, when everything asked for has arrived (or turned out wrong).
    std::function<void(const TStandInReport&)> AllAnswered;
};

// A notice of a kind the client does not act on (the launcher's own, such as its speed
// monitor's findings).
struct TNoticeSeen {
    std::int32_t Ident = 0;
    std::string Text;
};

struct TStandInReport {
    int Asked = 0;
    int Correct = 0;
    int Wrong = 0;
    int Missing = 0;
    int Refreshes = 0;
    int FilesReady = 0;
    bool LauncherClosed = false;
    std::vector<TNoticeSeen> OtherNotices;
    std::vector<std::string> Problems;
    std::chrono::milliseconds Elapsed{0};

    bool Passed() const { return Wrong == 0 && Missing == 0 && Problems.empty(); }
};

// Runs one client session to its end. Throws std::runtime_error when it cannot connect.
TStandInReport RunStandInClient(const TStandInOptions& options);

}  // namespace torvane::sim
