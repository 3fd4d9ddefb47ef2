#include "launcher/app/StartUp.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "launcher/app/ClientApp.h"
#include "launcher/app/GameFolder.h"
#include "launcher/app/LauncherServices.h"
#include "launcher/app/ReportingApplication.h"
#include "launcher/app/SingleInstance.h"
#include "launcher/core/LauncherState.h"
#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/log/Log.h"
#include "launcher/serverlist/HomeSearch.h"
#include "launcher/ui/MainForm.h"
#include "launcher/ui/skin/SkinData.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/chores/Display.h"
#include "platform/chores/Firewall.h"
#include "platform/chores/Scripts.h"

namespace torvane {
namespace {

constexpr char kFirewallName[] = "Q7Login";
constexpr char kCannotStart[] = "登录器无法启动：";
constexpr char kColourDepthFailed[] =
    "由于您的显示器颜色位数被非法篡改,且尝试修正失败,游戏无法开启\r\n"
    "请您手动修改颜色位数为32位真彩色!\r\n"
    "错误原因:";

void MakeExecutableFolderCurrent() {
    std::error_code error;
    std::filesystem::path own = platform::ExecutableDir();
    if (std::filesystem::current_path(error) != own) std::filesystem::current_path(own, error);
}

void BringToFront(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}

// With TORVANE_SCREENSHOT set (a PNG file name), the window is saved there once the start-up
// check has ended, and the launcher closes: for demonstrations and documentation.
void SaveWindowAndQuitIfAsked(TuClientApp& controller, QWidget& window) {
    const char* file = std::getenv("TORVANE_SCREENSHOT");
    if (file == nullptr || *file == '\0') return;
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window,
                     [poll, &controller, &window, name = QString::fromLocal8Bit(file)] {
                         if (controller.CheckVer()) return;
                         poll->stop();
                         QTimer::singleShot(500, &window, [&window, name] {
                             if (!window.grab().save(name, "PNG"))
                                 TLogger::AddLog("cannot save the window picture", llError);
                             QCoreApplication::exit(0);
                         });
                     });
    poll->start(200);
}

// Stops a started forwarding library before the process ends: its threads would otherwise
// still wait on its state while the exit handlers tear that state down.
void StopForwarding(TShield& shield) {
    if (shield.Handle() == nullptr) return;
    using StopProc = std::int32_t (*)();
    auto stop =
        reinterpret_cast<StopProc>(platform::FindLibrarySymbol(shield.Handle(), "morvexStop"));
    if (stop != nullptr) stop();
}

// The game client needs a display at 32 bits per pixel; a failed correction is shown, and the
// start goes on.
void ForceTrueColorOrSaySo(const std::string& title) {
    const int result = platform::ForceTrueColor();
    if (result == 0) return;
    QMessageBox::information(nullptr, QString::fromStdString(title),
                             QString::fromUtf8(kColourDepthFailed) + QString::number(result));
}

// Without its instance lock the launcher cannot tell whether another copy runs: it says why
// (the logger does not run yet) and ends with a failure status.
int RefuseToStart(const std::string& title, const std::string& problem) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    QMessageBox::critical(nullptr, QString::fromStdString(title),
                          QString::fromUtf8(kCannotStart) + QString::fromStdString(problem));
    return 1;
}

// Stops the logger when the launcher ends, after everything declared later (the controller,
// the services and every thread they own, all of which may log) has gone.
struct TLoggerStopAtExit {
    TLoggerStopAtExit() = default;
    TLoggerStopAtExit(const TLoggerStopAtExit&) = delete;
    TLoggerStopAtExit& operator=(const TLoggerStopAtExit&) = delete;
    ~TLoggerStopAtExit() { StopLogger(); }
};

// Reads and applies the skin; a skin that cannot be read leaves an empty, usable window.
void LoadSkin(TMainForm& form, const TMainFormBindings& bindings) {
    std::vector<std::uint8_t> data;
    try {
        data = ReadSkinData(platform::ExecutablePath());
    } catch (const std::exception& error) {
        TLogger::AddLog(std::string("skin: ") + error.what(), llError);
    }
    form.LoadFromSkinData(data, bindings);
    for (const std::string& problem : form.skinProblems)
        TLogger::AddLog("skin: " + problem, llWarning);
}

int RunWindows(TReportingApplication& app, TuClientApp& controller, TSingleInstance& instance) {
    StartLogger();
    if (WithDelimiter(platform::ExecutableDir().string()) == LauncherState().GameDir) {
        platform::AuthorizeFirewall(kFirewallName, platform::ExecutablePath());
    }
    TLauncherServices services(controller);
    TMainForm form(platform::GetColorDepth() == 32, platform::HasTranslucentWindows());
    TMainFormBindings bindings = controller.Bindings();
    services.Bind(bindings);
    LoadSkin(form, bindings);
    controller.SetMainForm(&form);
    const bool listening = instance.Listen([&form] {
        TLogger::AddLog("windows brought to the front for a second start", llDebug);
        BringToFront(&form);
    });
    if (!listening) TLogger::AddLog("a second start cannot bring these windows forward", llWarning);
    controller.hooks.bindImageKeyLibrary = BindImageKeyLibrary;
    controller.InitPakDll();
    controller.Open();
    SaveWindowAndQuitIfAsked(controller, form);
    QTimer clientWatch;
    QObject::connect(&clientWatch, &QTimer::timeout, &controller, &TuClientApp::WatchClients);
    clientWatch.start(1000);
    int result = app.exec();
    StopForwarding(controller.Shield());
    controller.SetMainForm(nullptr);
    return result;
}

}  // namespace

int RunLauncher(int argc, char** argv) {
    TReportingApplication app(argc, argv);
    const std::string title = TuClientApp::Title();
    TSingleInstance instance(title);
    if (!instance.Acquire()) {
        if (!instance.Problem().empty()) return RefuseToStart(title, instance.Problem());
        instance.ActivateRunningInstance();
        return 0;
    }
    ForceTrueColorOrSaySo(title);
    const TLoggerStopAtExit stopLoggerLast;
    TuClientApp controller;
    SetApplication(&controller);
    app.report = [&controller](std::string_view reason) { controller.ReportFailure(reason); };
    app.setApplicationDisplayName(QString::fromStdString(title));
    app.setFont(QFont(QStringList{"WenQuanYi Micro Hei", app.font().family()}));
    MakeExecutableFolderCurrent();

    int result = 0;
    if (!FindGameFolder(&controller, title)) {
        platform::KillSelfScript();
    } else if (LauncherState().Relocated) {
        std::filesystem::path running = platform::ExecutablePath();
        platform::RestartScript(running, LauncherState().GameDir + running.filename().string());
    } else {
        result = RunWindows(app, controller, instance);
    }
    SetApplication(nullptr);
    app.report = nullptr;
    return result;
}

}  // namespace torvane
