/*
 * Ties the launcher's main window to a set of hooks. Menu actions, timers and kernel-monitor
 * reports are forwarded to them, each through RunReported, so an exception is logged and printed
 * instead of escaping into Qt. Open starts a one-second timer whose first tick stops it and runs
 * the startup check. FinishCheckVer then clears FAtCheckVer and sets the kernel monitor working;
 * the monitor's reports are relayed to clients and printed. The server-list timer calls
 * refreshServerList every minute, and WatchClients prunes ended client processes and shows the
 * main window again.
 */
#include "launcher/app/ClientApp.h"

#include <QApplication>
#include <charconv>

#include "launcher/app/ModuleRelease.h"
#include "launcher/core/LauncherConfig.h"
#include "launcher/core/LauncherState.h"
#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/log/Log.h"
#include "launcher/ui/MessageBoxes.h"
#include "platform/Paths.h"
#include "platform/chores/Url.h"
#include "platform/process/ChildProcess.h"

namespace torvane {
namespace {

constexpr std::string_view kImageKeyResourceName = "Config";
constexpr char kCloseQuestion[] = "确定关闭登录器吗？";
constexpr char kNoBrowser[] = "无法打开网页：没有可用的浏览器";
constexpr char kRefusedAddress[] = "无法打开此网址：";

constexpr char kOperationFailed[] = "操作失败：";

}  // namespace

// Integer halves of the size difference. For example, a window at (100, 50) sized 800x600 and a
// dialog of 200x100 give (400, 300).
QPoint CentreOver(const QRect& mainWindow, const QSize& dialog) {
    return {mainWindow.left() + (mainWindow.width() - dialog.width()) / 2,
            mainWindow.top() + (mainWindow.height() - dialog.height()) / 2};
}

// confirm and openUrl get their defaults here; since they are members, they can be replaced.
TuClientApp::TuClientApp()
    : FKernelMonitor([this](const std::string& report) { KernelMonitorEvent(report); }),
      FShield(platform::ExecutableDir()) {
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TuClientApp::CheckVerTimer);
    FServerListTimer.setInterval(60000);
    connect(&FServerListTimer, &QTimer::timeout, this, [this] { Call(hooks.refreshServerList); });
    confirm = [](const QString& text, const QString& caption) { return AskYesNo(caption, text); };
    openUrl = [](const std::string& url) { return platform::OpenURL(url); };
}

TuClientApp::~TuClientApp() {
    FTimer.stop();
    FServerListTimer.stop();
    FKernelMonitor.SetWorking(false);
}

std::string TuClientApp::Title() {
    // Reads the configuration on every call.
    return ReadLauncherConfigOrTerminate().Title.Utf8();
}

int TuClientApp::MaxClient() const {
    return LauncherState().MaxClients;
}

void TuClientApp::Open() {
    FTimer.start();
}

void TuClientApp::CheckVerTimer() {
    // Stopped first, so the check runs once per Open. After a hook that returns normally, this
    // method does not finish the check itself.
    FTimer.stop();
    // A check that fails before it has ended must not leave the server choice locked.
    if (!hooks.startupCheck || !RunReported(hooks.startupCheck)) FinishCheckVer();
}

void TuClientApp::Call(const std::function<void()>& hook) noexcept {
    if (hook) RunReported(hook);
}

// Returns true only when operation returned normally; any thrown object is reported and turned
// into false.
bool TuClientApp::RunReported(const std::function<void()>& operation) noexcept {
    try {
        operation();
        return true;
    } catch (const std::exception& error) {
        ReportFailure(error.what());
    } catch (...) {
        ReportFailure("unknown error");
    }
    return false;
}

void TuClientApp::ReportFailure(std::string_view reason) noexcept {
    // Both the log entry and the printed line are built inside the try block, so noexcept holds
    // even if allocation fails.
    try {
        TLogger::AddLog(std::string("an event handler failed: ") + std::string(reason), llError);
        Print(mtError, kOperationFailed + std::string(reason));
    } catch (...) {
        // Out of memory while reporting: the launcher goes on without the report.
    }
}

void TuClientApp::FinishCheckVer() {
    FAtCheckVer = false;
    FKernelMonitor.SetWorking(true);
}

void TuClientApp::Print(TMessageType type, const std::string& message) {
    if (FMainForm != nullptr) FMainForm->Print(type, message);
}

void TuClientApp::PrintEx(const TUpdateItem*, const std::string& message) {
    Print(mtNormal, message);
}

void TuClientApp::EnableAccountButtons(bool enabled) {
    if (FMainForm != nullptr) FMainForm->EnableAccountButtons(enabled);
}

// Returns false without a bind hook. || stops at the first success, so the path beside the
// executable is tried only after the bare name fails.
bool TuClientApp::InitPakDll() {
    std::filesystem::path folder = platform::ExecutableDir();
    ProbeOrReleaseModule(kImageKeyLibraryName, kImageKeyResourceName, folder);
    if (!hooks.bindImageKeyLibrary) return false;
    // The loader does not look beside the executable by itself, unlike the system the
    // launcher comes from; the released file is therefore tried by its path as well.
    return hooks.bindImageKeyLibrary(std::string(kImageKeyLibraryName)) ||
           hooks.bindImageKeyLibrary((folder / kImageKeyLibraryName).string());
}

// Walks the list from the end, so erasing an entry never shifts one not yet visited.
void TuClientApp::WatchClients() {
    auto& clients = LauncherState().ClientProcesses;
    bool reaped = false;
    for (std::size_t i = clients.size(); i-- > 0;) {
        long pid = 0;
        const std::string& text = clients[i];
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
        // The whole text must parse as a positive number. "1234" is checked, but "12a", "0" or ""
        // is dropped as invalid.
        bool valid = error == std::errc() && end == text.data() + text.size() && pid > 0;
        if (!valid || platform::ProcessHasEnded(static_cast<pid_t>(pid))) {
            clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            reaped = true;
        }
    }
    // Only a window hidden at the client limit comes back; a window the player minimised
    // stays down, or it would cover the game that still runs.
    if (reaped && static_cast<int>(clients.size()) < MaxClient() && FMainForm != nullptr &&
        FMainForm->isHidden()) {
        FMainForm->show();
    }
}

// The lambdas capture this, so the bindings must not outlive the app.
TMainFormBindings TuClientApp::Bindings() {
    TMainFormBindings bindings;
    bindings.checkVer = [this] { return FAtCheckVer; };
    bindings.rememberTree = [this](TuTreeView* tree) { TreeView = tree; };
    return bindings;
}

void TuClientApp::PlaceDialog(QWidget& dialog) const {
    if (FMainForm != nullptr) dialog.move(CentreOver(FMainForm->geometry(), dialog.size()));
}

void TuClientApp::StartGame() {
    Call(hooks.startGame);
}
void TuClientApp::ShowRegister() {
    Call(hooks.showRegister);
}
void TuClientApp::ShowChangePassword() {
    Call(hooks.showChangePassword);
}
void TuClientApp::ShowGetBackPassword() {
    Call(hooks.showGetBackPassword);
}
void TuClientApp::ShowSettings() {
    Call(hooks.showSettings);
}

void TuClientApp::CloseLauncher() {
    // An unconfirmed close changes nothing.
    if (!confirm(QString::fromUtf8(kCloseQuestion), QApplication::applicationDisplayName())) return;
    Call(hooks.closeConnection);  // closing an idle connection does nothing
    // The message loop ends without asking the windows again: the player has answered.
    QCoreApplication::exit(0);
}

void TuClientApp::OpenURL(const std::string& url) {
    RunReported([&] {
        // An empty result from WebAddress means the address is refused; it is logged and printed
        // instead of opened.
        if (platform::WebAddress(url).empty()) {
            TLogger::AddLog("refused web address " + url, llWarning);
            Print(mtError, kRefusedAddress + url);
        } else if (!openUrl(url)) {
            TLogger::AddLog("no browser could be started for " + url, llWarning);
            Print(mtError, kNoBrowser);
        }
    });
}

void TuClientApp::KernelMonitorEvent(const std::string& report) {
    // Reports go to the client relay first, then to the window.
    if (hooks.relayToClients) hooks.relayToClients(report);
    Print(mtError, report);
}

}  // namespace torvane
