// Internal. The error report the diagnostic service posts for a local tool
// that presents the access text: six snapshots of the library's status,
// enciphered and Base64-armoured. Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Socket.h"

namespace morvex {

// The path every report address ends in.
inline constexpr char kReportPath[] = "/WH/ClientCheckErrLog.aspx";

// Where and how reports are made. The address defaults to the build setting;
// an empty address means reports are never posted (the tool hears "send Error").
struct ReportSettings {
    std::string address;
    std::string accessText;
    int snapshotPauseMs = 1000;
};
// A copy of the current settings; and a replacement (tests, before the start).
ReportSettings reportSettings();
void setReportSettings(const ReportSettings& settings);

// One snapshot: "getInfo[i]:\r\n", the timestamp, " program startTime=", the
// start time, "\r\n", then ten status sections, each followed by "\r\n\r\n".
std::string reportSnapshot(int number, const std::string& startTime);
// Six snapshots joined as the report text; `pause` runs after each snapshot.
template <typename Pause>
std::string buildReport(const std::string& startTime, Pause pause) {
    std::string text;
    for (int i = 1; i <= 6; ++i) {
        if (i > 1) text += "\r\n\r\n\r\n";
        text += reportSnapshot(i, startTime);
        pause();
    }
    return text + "\r\n\r\n\r\n";
}

// The text enciphered with the framed cipher under the report key, in Base64.
std::string encryptReport(const std::string& text);

// Serves one diagnostic connection: receives once (at most 100 bytes); for
// the access text builds, enciphers and posts the report and answers "OK" or
// "send Error"; then closes the connection.
void serveDiagnosticConnection(platform::SocketHandle connection, const std::string& startTime);

}  // namespace morvex
