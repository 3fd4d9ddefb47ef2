#include "forwarding/api/Lifecycle.h"

#include <chrono>
#include <thread>

#include "forwarding/api/ForwardingParts.h"
#include "forwarding/api/SealedStatusTable.h"
#include "forwarding/api/morvexAPI.h"
#include "forwarding/config/IpDataSources.h"
#include "forwarding/config/LibraryData.h"
#include "forwarding/diag/DiagnosticService.h"
#include "forwarding/diag/FirewallCheck.h"
#include "forwarding/net/Reclaimer.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/BuildSettings.h"
#include "forwarding/util/FramedCipher.h"
#include "forwarding/util/LibraryState.h"

namespace morvex {

namespace {

constexpr int kStepMs = 100;
constexpr int kStatusSteps = 100;
constexpr int kListenSteps = 50;

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void failStart(const std::string& detail) {
    LibraryState& state = libraryState();
    state.shutdown.set();
    state.stopThreads.set();
    statusReporter().report(status::kStartFailed, detail);
}

void mainStart() {
    LibraryState& state = libraryState();
    resetChannelState();
    state.shutdown.clear();
    state.stopThreads.clear();
    const StatusTable& table = statusReporter().table();
    statusReporter().report(status::kMainStart, table.text(status::kChoosingLink));

    IpSourceOptions options;
    options.useLocalIpFile = state.useLocalIpFile;
    if (!createIPData(linkConfig(), options, ipData()).ok) {
        failStart(table.text(status::kNoIpData));
        return;
    }
    startForwardingThreads();
    socketEngine().start();
    reclaimer().startThread(state.stopThreads);
    if (Result r = createFirstChannelLinks(); !r.ok)
        failStart(table.text(status::kFirstLinksFailed) + "。" + r.reason);
}

int32_t waitForOutcome() {
    LibraryState& state = libraryState();
    for (int step = 0; step < kStatusSteps && state.startStatus == 0; ++step) pause(kStepMs);
    for (int step = 0; step < kListenSteps && state.listenState == 0; ++step) pause(kStepMs);
    pause(kStepMs);
    if (state.startStatus == status::kCodeReady && state.selfTest != 1)
        return MORVEX_READY_NO_SELFTEST;
    return state.startStatus;
}

}  // namespace

StatusTable builtInStatusTable() {
    std::string text;
    decipherFromBase64(CipherKey::fromText(settings::kStatusKey, settings::kStatusIv),
                       kSealedStatusTable, text);
    return StatusTable(text);
}

void onStatusReport(const StatusRecord& record) {
    LibraryState& state = libraryState();
    if (record.code == status::kCodeReady) {
        state.startStatus = status::kCodeReady;
        return;
    }
    const bool failure = record.code == status::kCodeFailed;
    const bool alertOnly = record.code >= 180 && record.code <= 230 && record.code % 10 == 0;
    if (!failure && !alertOnly) return;
    showAlert("错误提示", record.text + "。" + record.detail);
    if (failure) state.startStatus = status::kCodeFailed;
}

int32_t startLibrary(const char* data) {
    LibraryState& state = libraryState();
    if (!state.stopped && state.startStatus == status::kCodeReady) return status::kCodeReady;
    if (state.started.exchange(true)) return MORVEX_REFUSED;
    statusReporter().install(builtInStatusTable(), onStatusReport);
    parseConfig(data ? data : "", builtInConfigKey(), linkConfig());
    diagnostics().start();
    pause(30);
    FirewallCheckOptions check;
    check.allowFirewallFix = state.allowFirewallFix;
    firewallCheck(state.selfTest, check);
    mainStart();
    return waitForOutcome();
}

int32_t stopLibrary() {
    LibraryState& state = libraryState();
    state.stopped = true;
    diagnostics().close();
    state.shutdown.set();
    state.stopThreads.set();
    socketEngine().stop();
    closeAllForwarding();
    return 0;
}

}  // namespace morvex
