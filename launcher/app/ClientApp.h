// Public. The application controller of unit uLogin: ties the skinned main window to the
// launcher's work, owns the server information, the start-up check timer, the server-list
// refresh timer and the speed monitor, and answers the skin buttons. Main thread only.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "launcher/app/KernelMonitor.h"
#include "launcher/app/Shield.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/ui/CliTypes.h"
#include "launcher/ui/MainForm.h"

class QWidget;

namespace torvane {

// The left-top corner that centres a dialog over the main window (integer halves truncated
// towards zero).
QPoint CentreOver(const QRect& mainWindow, const QSize& dialog);

class TuClientApp : public QObject, public IuApplication {
public:
    // Operations that other parts of the launcher provide; an empty one does nothing.
    struct THooks {
        std::function<void()> startGame, showRegister, showChangePassword, showGetBackPassword,
            showSettings;
        std::function<void()> startupCheck;  // runs once when FTimer fires
        std::function<void()> refreshServerList;
        std::function<void()> closeConnection;                   // closes the login-server socket
        std::function<void(const std::string&)> relayToClients;  // a speed-monitor report
        std::function<bool(const std::string&)> bindImageKeyLibrary;  // name or path
    };

    TuClientApp();
    ~TuClientApp() override;

    // The launcher title from the configuration record, read afresh on every call; ends the
    // launcher when the record cannot be read.
    static std::string Title();
    bool CheckVer() const { return FAtCheckVer; }
    TMainForm* MainForm() const { return FMainForm; }
    void SetMainForm(TMainForm* form) { FMainForm = form; }
    int MaxClient() const;
    TServerInfo& ServerInfo() { return FServerInfo; }
    TDMKernelMonitor& KernelMonitor() { return FKernelMonitor; }
    // The forwarding library, released and started by the server-list check.
    TShield& Shield() { return FShield; }

    // Starts the start-up check timer (the check runs once, one second later).
    void Open();
    // Ends the start-up check: server tree and box follow the user again; the speed monitor
    // starts working.
    void FinishCheckVer();
    void Print(TMessageType type, const std::string& message);
    void PrintEx(const TUpdateItem* item, const std::string& message);
    void EnableAccountButtons(bool enabled);
    // Binds the image key library: by bare name after releasing it beside the executable if
    // needed, then by its full path there. False when it could not be bound.
    bool InitPakDll();
    // Reaps game clients that have ended; with room for another client the main window
    // comes back.
    void WatchClients();
    // What the main window binds to its skin controls.
    TMainFormBindings Bindings();
    // A report of the speed monitor: relayed to the connected game clients and printed.
    void KernelMonitorEvent(const std::string& report);
    // Places a dialog centred over the main window.
    void PlaceDialog(QWidget& dialog) const;

    // Runs what an event handler, timer or skin control asked for. Nothing it throws leaves
    // the handler: the failure goes to the status line and the log, and the launcher runs on.
    // Returns whether the operation ended without a failure.
    bool RunReported(const std::function<void()>& operation) noexcept;
    // `handler` wrapped in RunReported, for binding to a control's signal.
    template <class Handler>
    auto Reporting(Handler handler) {
        return [this, handler = std::move(handler)](auto&&... arguments) {
            RunReported([&] { handler(std::forward<decltype(arguments)>(arguments)...); });
        };
    }
    // Shows and logs a failure that an event handler caught.
    void ReportFailure(std::string_view reason) noexcept;

    void StartGame() override;
    void CloseLauncher() override;
    void ShowRegister() override;
    void ShowChangePassword() override;
    void ShowGetBackPassword() override;
    void OpenURL(const std::string& url) override;
    void ShowSettings() override;

    THooks hooks;
    // Asks the close question; by default a Yes/No message box.
    std::function<bool(const QString& text, const QString& caption)> confirm;
    std::function<bool(const std::string& url)> openUrl;

    TuTreeView* TreeView = nullptr;
    QTimer FTimer;
    QTimer FServerListTimer;

private:
    void CheckVerTimer();
    void Call(const std::function<void()>& hook) noexcept;

    bool FAtCheckVer = true;
    TMainForm* FMainForm = nullptr;
    TServerInfo FServerInfo;
    TDMKernelMonitor FKernelMonitor;
    TShield FShield;
};

}  // namespace torvane
