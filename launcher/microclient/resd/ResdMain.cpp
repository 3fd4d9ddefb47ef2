// torvane-resd: runs the micro-client service alone until it is asked to stop (SIGINT or
// SIGTERM on Linux; Ctrl+C, Ctrl+Break or a stop request on Windows).

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <functional>
#include <iostream>
#include <thread>

#include "launcher/core/TextLines.h"
#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/WzlMerge.h"
#include "launcher/log/Log.h"
#include "launcher/microclient/HttpFetcher.h"
#include "launcher/microclient/MiniVerFormat.h"
#include "launcher/microclient/ReplaceFile.h"
#include "launcher/microclient/RetryDelay.h"
#include "launcher/microclient/resd/ResdOptions.h"
#include "launcher/microclient/uMiniResDownloader.h"
#include "platform/StopRequest.h"

namespace {

using torvane::resd::TResdOptions;

// With RetryDelayMs, the pauses before attempts 2 to 6 are 100, 200, 400, 800 and 1600 ms, about
// 3.1 s in all.
constexpr int kPackageAttempts = 6;

// Gathers each line ForEachTrimmedLine passes and ignores the line number it also gives.
std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    torvane::ForEachTrimmedLine(torvane::ReadWholeFile(file),
                                [&lines](std::string_view line, int) { lines.emplace_back(line); });
    return lines;
}

void LoadPackage(torvane::TDownLoaderManager& manager, const TResdOptions& options) {
    // A local package file takes precedence over fetching from the site.
    if (!options.Package.empty()) {
        manager.LoadResVerPackFromFile(options.Package);
    } else {
        torvane::THttpFetcher fetcher;
        std::string body, error;
        // Site always ends in '/', because ParseResdOptions appends one.
        const std::string url = options.Site + std::string(torvane::kMiniVerFileName);
        // A few tries with growing pauses, as the workers do, before giving up.
        bool fetched = false;
        for (int attempt = 0; attempt < kPackageAttempts && !fetched; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    torvane::RetryDelayMs(static_cast<std::uint16_t>(attempt))));
            fetched = fetcher.Get(url, body, error);
        }
        // Reports the error text from the last failed attempt.
        if (!fetched) throw std::runtime_error("cannot fetch " + url + ": " + error);
        manager.LoadResVerPackFromStream(std::vector<std::uint8_t>(body.begin(), body.end()));
    }
    // Loading can fail quietly, through a missing file or a password digest that does not fit.
    // Here that becomes a hard error.
    if (!manager.IsResVerFileRead())
        throw std::runtime_error(
            "the version package is missing or its password digest does not fit");
}

void PrintSummary(const torvane::TDownLoaderStats& stats) {
    std::cout << "requests " << stats.Received << ", dropped " << stats.Dropped << ", downloads "
              << stats.Downloads << ", failed attempts " << stats.Failures << ", parts merged "
              << stats.Merged << ", merges refused " << stats.MergeRefused << ", parts parked "
              << stats.Parked << ", files written " << stats.FilesWritten << std::endl;
}

// A stop request comes on a thread of its own and is carried out on the event loop's, once the
// service runs (a request that comes earlier waits for it).
std::atomic<bool> gStopRequested{false};
// Null until the application object exists. Until then PostStop does nothing, and gStopRequested
// keeps the request.
std::atomic<QCoreApplication*> gApplication{nullptr};
std::function<void()> gStopService;  // event loop's thread only

// Queues the stop onto the application's thread. The exchange clears gStopService before calling
// it, so several posted stops run it only once.
void PostStop() {
    if (QCoreApplication* app = gApplication.load()) {
        QMetaObject::invokeMethod(app, [] {
            if (gStopService) std::exchange(gStopService, nullptr)();
        });
    }
}

int Run(const TResdOptions& options) {
    auto manager = std::make_unique<torvane::TDownLoaderManager>();
    manager->m_sResSite = options.Site;
    manager->m_Password = options.Password;
    manager->m_GameDir = options.GameDir;
    manager->m_sListenAddress = options.ListenAddress;
    manager->m_wListenPort = options.ListenPort;
    // The key library and the PAK passwords are set up before the package is loaded and before any
    // worker starts.
    if (!options.KeyLibrary.empty() && !torvane::BindImageKeyLibrary(options.KeyLibrary))
        throw std::runtime_error("cannot load the image key library " + options.KeyLibrary);
    if (!options.PakList.empty()) torvane::LoadPakPasswordList(ReadLines(options.PakList), "");
    LoadPackage(*manager, options);
    // Listening must work before any workers start; a failure aborts the run.
    manager->StartSocekt();
    if (!manager->IsSocketWork())
        throw std::runtime_error("cannot listen on " + options.ListenAddress + ":" +
                                 std::to_string(options.ListenPort));
    manager->StartWork(options.Workers, options.UrgentWorkers);
    // The first line printed gives the actual port, which is the free port chosen when port 0 was
    // asked for.
    std::cout << options.ListenAddress << ":" << manager->GetPort() << std::endl;

    // Captures manager by reference; it stays alive because Run does not return until exec ends.
    gStopService = [&] {
        if (!manager) return;
        PrintSummary(manager->Stats());
        manager->BoardCastIdent(torvane::MINI_LAUNCHER_CLOSE);
        QCoreApplication::processEvents();  // lets queued notice bytes go out
        manager.reset();                    // joins every thread, merges what is queued
        QCoreApplication::quit();
    };
    // A stop that arrived before gStopService was set found nothing to run, so it is posted again
    // here.
    if (gStopRequested) PostStop();
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // --help is honoured only as the sole argument.
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << torvane::resd::kResdUsage;
        return 0;
    }
    // Installed before the application exists; a stop that comes that early only sets the flag.
    platform::WatchStopRequests([] {
        gStopRequested = true;
        PostStop();
    });
    QCoreApplication app(argc, argv);
    gApplication = &app;
    try {
        const TResdOptions options =
            torvane::resd::ParseResdOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.Log) torvane::StartLogger();
        const int result = Run(options);
        if (options.Log) torvane::StopLogger();
        return result;
    } catch (const std::invalid_argument& error) {
        std::cerr << "torvane-resd: " << error.what() << "\n" << torvane::resd::kResdUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "torvane-resd: " << error.what() << "\n";
        return 1;
    }
}
