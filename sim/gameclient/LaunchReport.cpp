/*
 * Turns the launcher's launch-block text into its fields and keeps a flat name-to-value report
 * that can be written as text and read back. DecodeLaunchBlockText checks the length,
 * Base64-decodes the text, deciphers it with the password and reads the fields. AddFields copies
 * every field into the report as text. ReportText escapes each value on the way out, and
 * ParseReport unescapes it on the way in.
 */
#include "sim/gameclient/LaunchReport.h"

#include "launcher/core/uEDCode.h"

namespace torvane::sim {
namespace {

// Only the line break and the backslash are escaped, so a value stays on one line. For example, a
// value of a, line break, b is written as a, backslash, n, b.
std::string Escaped(std::string_view value) {
    std::string text;
    for (char c : value)
        text += c == '\n' ? std::string("\\n") : c == '\\' ? "\\\\" : std::string(1, c);
    return text;
}

std::string Unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            // After a backslash the next character is kept as it is, except that "n" turns back
            // into a line break. A lone backslash at the very end is kept.
            text += value[++i] == 'n' ? '\n' : value[i];
        } else {
            text += value[i];
        }
    }
    return text;
}

}  // namespace

TLaunchBlockFields DecodeLaunchBlockText(std::string_view text, std::string_view password) {
    // The length is checked before any decoding, so a block of the wrong size fails with both
    // sizes named.
    if (text.size() != kLaunchBlockTextSize) {
        throw TLaunchBlockError("launch block text of " + std::to_string(text.size()) +
                                " characters instead of " + std::to_string(kLaunchBlockTextSize));
    }
    const std::vector<std::uint8_t> cipher = DecodeBase64(text);
    return ReadLaunchBlock(DecryptStreamWith(cipher, password));
}

void AddFields(TReport& report, const TLaunchBlockFields& fields) {
    report["ServerName"] = fields.ServerName;
    report["ServerIP"] = fields.ServerIP;
    report["ServerKey"] = fields.ServerKey;
    report["ResourceDir"] = fields.ResourceDir;
    report["ServerPort"] = std::to_string(fields.ServerPort);
    report["WindowFlag"] = std::to_string(fields.WindowFlag);
    report["VSync"] = std::to_string(fields.VSync);
    report["Accel3D"] = std::to_string(fields.Accel3D);
    report["MiniMode"] = std::to_string(fields.MiniMode);
    report["ScreenWidth"] = std::to_string(fields.ScreenWidth);
    report["ScreenHeight"] = std::to_string(fields.ScreenHeight);
    report["ListenPort"] = std::to_string(fields.ListenPort);
    report["SecurityFilePath"] = fields.SecurityFilePath;
    report["ClientOption"] = std::to_string(fields.ClientOption);
    report["ClientConfigUrl"] = fields.ClientConfigUrl;
    report["PakListUrl"] = fields.PakListUrl;
}

std::string ReportText(const TReport& report) {
    std::string text;
    for (const auto& [name, value] : report) text += name + "=" + Escaped(value) + "\n";
    return text;
}

// Each line is split at its first '=', so a value may itself hold '='. Lines without one are
// passed over, and a name seen twice keeps its last value.
TReport ParseReport(std::string_view text) {
    TReport report;
    while (!text.empty()) {
        // If the last line has no line break, find gives npos, so the line runs to the end and the
        // rest of the text is removed.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            report[std::string(line.substr(0, equals))] = Unescaped(line.substr(equals + 1));
        }
    }
    return report;
}

std::string LaunchReportFileName(long pid) {
    return "launch-report-" + std::to_string(pid) + ".txt";
}

}  // namespace torvane::sim
