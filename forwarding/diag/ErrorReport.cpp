/*
 * Keeps the report settings behind a mutex and serves diagnostic connections. A single receive
 * must equal the access text exactly. Only then are six snapshots built, enciphered under the
 * report key and posted, and the outcome of the post is answered to the tool.
 */
#include "forwarding/diag/ErrorReport.h"

#include <chrono>
#include <thread>

#include "forwarding/diag/DiagnosticService.h"
#include "forwarding/diag/HttpPost.h"
#include "forwarding/diag/ReportSettings.h"
#include "forwarding/util/FramedCipher.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

constexpr size_t kReceiveLimit = 100;
constexpr int kStatusSections = 10;

std::mutex gSettingsLock;
ReportSettings& currentSettings() {
    static ReportSettings* current =
        new ReportSettings{settings::kReportAddress, settings::kDiagAccessText, 1000};
    return *current;
}

void answer(SocketHandle connection, const std::string& text) {
    sendAll(connection, text.data(), text.size());
}

}  // namespace

ReportSettings reportSettings() {
    std::lock_guard lock(gSettingsLock);
    return currentSettings();
}

void setReportSettings(const ReportSettings& settings) {
    std::lock_guard lock(gSettingsLock);
    currentSettings() = settings;
}

std::string reportSnapshot(int number, const std::string& startTime) {
    std::string text = "getInfo[" + std::to_string(number) + "]:\r\n" + diagnosticTimestamp() +
                       " program startTime=" + startTime + "\r\n";
    for (int section = 0; section < kStatusSections; ++section) text += "\r\n\r\n";
    return text;
}

std::string encryptReport(const std::string& text) {
    return encipherToBase64(CipherKey::fromText(settings::kReportKey, settings::kReportIv), text);
}

void serveDiagnosticConnection(SocketHandle connection, const std::string& startTime) {
    // The settings are copied once, so a replacement during the six pauses of one report does not
    // mix two sets of settings.
    const ReportSettings settings = reportSettings();
    char buffer[kReceiveLimit];
    const long got = platform::ReceiveSome(connection, buffer, sizeof buffer);
    // A request split across receives, or one carrying extra bytes such as a line end, does not
    // match, and the connection closes without an answer. Since got must be positive, an empty
    // access text never matches.
    if (got > 0 && std::string(buffer, static_cast<size_t>(got)) == settings.accessText) {
        const std::string report = buildReport(startTime, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(settings.snapshotPauseMs));
        });
        const HttpAnswer posted = settings.address.empty()
                                      ? HttpAnswer{Result::failure("no report address"), {}}
                                      : httpPost(settings.address, encryptReport(report));
        // Any response containing OK counts as success; an empty address gives an empty response
        // and so the answer "send Error".
        answer(connection, posted.response.find("OK") != std::string::npos ? "OK" : "send Error");
    }
    closeSocket(connection);
}

}  // namespace morvex
