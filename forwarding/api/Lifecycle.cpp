#include "forwarding/api/Lifecycle.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "forwarding/api/ForwardingParts.h"
#include "forwarding/api/ProcessEnd.h"
#include "forwarding/api/SealedStatusTable.h"
#include "forwarding/api/morvexAPI.h"
#include "forwarding/config/IpDataSources.h"
#include "forwarding/config/LibraryData.h"
#include "forwarding/diag/DiagnosticService.h"
#include "forwarding/diag/ErrorReport.h"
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

bool stopping() {
    return libraryState().stopped;
}

// Sleeps `ms`, unless the library is stopped: a stopped start stops waiting.
void pause(int ms) {
    if (stopping()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A failure after a stop is no failure to tell the player about. The report
// (an alert that waits for the player) is made outside the lifecycle lock,
// so a stop never waits for the player.
void failStart(const std::string& detail) {
    LibraryState& state = libraryState();
    {
        std::lock_guard lifecycle(state.lifecycleLock);
        if (state.stopped) return;
        state.shutdown.set();
        state.stopThreads.set();
    }
    statusReporter().report(status::kStartFailed, detail);
}

// Main start step 1 under the lifecycle lock, so a stop that came first is
// never undone; false when the library is stopped.
bool clearStopFlags() {
    LibraryState& state = libraryState();
    std::lock_guard lifecycle(state.lifecycleLock);
    if (state.stopped) return false;
    resetChannelState();
    state.shutdown.clear();
    state.stopThreads.clear();
    return true;
}

void mainStart() {
    LibraryState& state = libraryState();
    if (!clearStopFlags()) return;
    const StatusTable& table = statusReporter().table();
    statusReporter().report(status::kMainStart, table.text(status::kChoosingLink));

    IpSourceOptions options;
    options.useLocalIpFile = state.useLocalIpFile;
    if (!createIPData(linkConfig(), options, ipData()).ok) {
        failStart(table.text(status::kNoIpData));
        return;
    }
    // Every later step also refuses by itself once stopped: the threads end
    // on their flags, the engine stays stopped, new links do not connect.
    if (stopping()) return;
    startForwardingThreads();
    socketEngine().start();
    reclaimer().startThread(state.stopThreads);
    if (stopping()) return;
    if (Result r = createFirstChannelLinks(); !r.ok)
        failStart(table.text(status::kFirstLinksFailed) + "。" + r.reason);
}

// A host that exits without morvexStop (or calls exit from a crash handler)
// must still end promptly: where the system allows it, the stop runs before
// anything is torn down, and an unload runs it too.
void stopAtExit() {
    if (libraryState().started) stopLibrary();
}

int32_t waitForOutcome() {
    LibraryState& state = libraryState();
    for (int step = 0; step < kStatusSteps && state.startStatus == 0 && !stopping(); ++step)
        pause(kStepMs);
    for (int step = 0; step < kListenSteps && state.listenState == 0 && !stopping(); ++step)
        pause(kStepMs);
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
    if (state.stopped || state.started.exchange(true)) return MORVEX_REFUSED;
    holdUntilProcessEnds(stopAtExit);
    statusReporter().install(builtInStatusTable(), onStatusReport);
    parseConfig(data ? data : "", builtInConfigKey(), linkConfig());
    if (stopping()) return state.startStatus;
    diagnostics().start([](platform::SocketHandle connection) {
        serveDiagnosticConnection(connection, diagnostics().startTime());
    });
    pause(30);
    if (!stopping()) {
        FirewallCheckOptions check;
        check.allowFirewallFix = state.allowFirewallFix;
        firewallCheck(state.selfTest, check);
    }
    mainStart();
    return waitForOutcome();
}

// Serialised with every other stop and with the start's flag changes; a
// second stop finds everything stopped and returns. The reclaimer is held
// until the closes are done, so nothing they touch is freed under them.
int32_t stopLibrary() {
    LibraryState& state = libraryState();
    Reclaimer::Hold hold(reclaimer());
    std::lock_guard lifecycle(state.lifecycleLock);
    state.stopped = true;
    diagnostics().close();
    state.shutdown.set();
    state.stopThreads.set();
    socketEngine().stopForGood();
    closeAllForwarding();
    return 0;
}

}  // namespace morvex
