// Internal. The status table and the status reports through which the library
// tells the player about its progress and failures.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace morvex {

struct StatusRecord {
    int32_t code = 0;
    std::string text;
    std::string detail;  // filled by the reporting site
    std::string extra;   // only for a login refusal: the node's own text
};

// Message ids and the status codes the lifecycle acts on.
namespace status {
inline constexpr int32_t kMainStart = 7786916;
inline constexpr int32_t kStartFailed = 7724322;
inline constexpr int32_t kLoginRefusedWithText = 6625073;
inline constexpr int32_t kMainAccepted = 6937888;
inline constexpr int32_t kLinkCreating = 6308482;
inline constexpr int32_t kLinkConnected = 4629957;
inline constexpr int32_t kLinkConnectFailed = 4261446;
inline constexpr int32_t kLinkClosed = 9555482;
inline constexpr int32_t kLinkClosedByMonitor = 7081993;
inline constexpr int32_t kLinkTimedOutByMonitor = 1691369;
// Texts used as details and reasons only.
inline constexpr int32_t kChoosingLink = 9943961;
inline constexpr int32_t kNoIpData = 8670720;
inline constexpr int32_t kFirstLinksFailed = 9043640;
inline constexpr int32_t kRefusedFirstKind = 9692436;
inline constexpr int32_t kRefusedSecondKind = 8967350;
inline constexpr int32_t kRefusedByNode = 9397704;
inline constexpr int32_t kMainReady = 3623374;
inline constexpr int32_t kNoNodeToPick = 8253592;

inline constexpr int32_t kCodeReady = 150;
inline constexpr int32_t kCodeFailed = 170;
}  // namespace status

// Lines separated by CR LF (a bare LF is accepted too), each "id|text|code",
// the numbers read like atoi. Lines with fewer than three fields are skipped.
class StatusTable {
public:
    StatusTable() = default;
    explicit StatusTable(std::string_view plainText);

    // A record with code and text set; code 0 and empty texts for an unknown id.
    StatusRecord lookup(int32_t id) const;
    std::string text(int32_t id) const { return lookup(id).text; }
    size_t size() const { return records_.size(); }

private:
    std::map<int32_t, StatusRecord> records_;
};

// Hands status reports to one callback, one report at a time (the status
// lock): a callback that blocks (an alert waiting for the player) holds every
// further report. Safe from any thread.
class StatusReporter {
public:
    using Callback = std::function<void(const StatusRecord&)>;

    void install(StatusTable table, Callback callback);
    // REQUIRES: install() has run; the start installs once, before any other
    // library thread exists, so the table is only read afterwards.
    const StatusTable& table() const { return table_; }

    void report(int32_t id, std::string detail = {}, std::string extra = {});
    // Reports a channel-link id whose text names the link: the first "A01" of
    // the text is replaced by `linkIndex` in decimal.
    void reportLink(int32_t id, int32_t linkIndex);

private:
    std::mutex statusLock_;
    StatusTable table_;
    Callback callback_;
};

StatusReporter& statusReporter();

}  // namespace morvex
