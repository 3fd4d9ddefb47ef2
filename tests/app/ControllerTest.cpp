#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <fstream>
#include <future>

#include "launcher/app/ClientApp.h"
#include "launcher/app/KernelMonitor.h"
#include "launcher/app/ModuleRelease.h"
#include "launcher/app/Shield.h"
#include "launcher/app/SingleInstance.h"
#include "launcher/core/LauncherState.h"
#include "launcher/ui/SkinControls.h"
#include "tests/chores/TempFolder.h"
#include "tests/ui/QtTestApp.h"

namespace torvane {
namespace {

using test::ReadFile;
using test::TempFolder;

TSkinFiles Files(const std::string& description) {
    return {{"skin.ini", std::vector<std::uint8_t>(description.begin(), description.end())}};
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override { test::TestApp(); }
};

// Runs the event loop until `done` holds. The bound only keeps a broken run finite: it is
// far beyond any timer a test waits for (the start-up check's is one second).
template <typename Condition>
bool SpinUntil(Condition done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(2000);
    }
    return done();
}

TEST_F(ControllerTest, SecondInstanceOfATitleAsksTheFirstToRaiseItsWindows) {
    std::string longest;  // 100 ANSI characters, the longest title a record holds
    for (int i = 0; i < 50; ++i) longest += "传";
    for (const std::string& title : {std::string("龙城 / 传奇"), longest}) {
        TempFolder runtime;
        TSingleInstance first(title, runtime.path());
        ASSERT_TRUE(first.Acquire()) << title;
        int raised = 0;
        ASSERT_TRUE(first.Listen([&] { ++raised; })) << title;

        TSingleInstance second(title, runtime.path());
        EXPECT_FALSE(second.Acquire()) << title;
        auto asked =
            std::async(std::launch::async, [&] { return second.ActivateRunningInstance(); });
        EXPECT_TRUE(SpinUntil([&] { return raised == 1; })) << title;
        EXPECT_TRUE(asked.get()) << title;

        TSingleInstance other("另一个", runtime.path());
        EXPECT_TRUE(other.Acquire());
        EXPECT_FALSE(other.ActivateRunningInstance());  // nobody listens for that title
    }
}

TEST_F(ControllerTest, TheLockIsFreeOnceItsHolderHasGone) {
    TempFolder runtime;
    {
        TSingleInstance first("t", runtime.path());
        ASSERT_TRUE(first.Acquire());
        ASSERT_TRUE(first.Listen([] {}));
    }
    TSingleInstance next("t", runtime.path());
    EXPECT_TRUE(next.Acquire());
    EXPECT_TRUE(next.Listen([] {}));  // a stale socket file does not stand in the way
    EXPECT_EQ(InstanceName("x"), "_Q7_LOGIN_x");
}

// A lock file that cannot be opened is not "another copy runs": the start-up is told why.
TEST_F(ControllerTest, ALockFileThatCannotBeOpenedIsReportedWithItsReason) {
    TempFolder runtime;
    TSingleInstance first("t", runtime.path());
    ASSERT_TRUE(first.Acquire());
    TSingleInstance second("t", runtime.path());
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(second.Problem(), "") << "another holder is no problem";

    std::filesystem::create_directories(runtime / (InstanceName("blocked") + ".lock"));
    TSingleInstance blocked("blocked", runtime.path());
    EXPECT_FALSE(blocked.Acquire());
    EXPECT_NE(blocked.Problem().find("_Q7_LOGIN_blocked.lock: Is a directory"), std::string::npos)
        << blocked.Problem();
}

TEST_F(ControllerTest, StartsWithTimersOffAndTheCheckRunning) {
    TuClientApp app;
    EXPECT_TRUE(app.CheckVer());
    EXPECT_FALSE(app.FTimer.isActive());
    EXPECT_EQ(app.FTimer.interval(), 1000);
    EXPECT_FALSE(app.FServerListTimer.isActive());
    EXPECT_EQ(app.FServerListTimer.interval(), 60000);
    EXPECT_FALSE(app.KernelMonitor().Working());
    app.Print(mtError, "nothing to show it on");  // no main window yet: nothing happens
}

TEST_F(ControllerTest, TheStartupCheckRunsOnceAfterOpen) {
    TuClientApp app;
    int checks = 0;
    app.hooks.startupCheck = [&] {
        ++checks;
        app.FinishCheckVer();
    };
    app.Open();
    EXPECT_TRUE(SpinUntil([&] { return !app.CheckVer(); }));
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(app.FTimer.isActive());
    EXPECT_TRUE(app.KernelMonitor().Working());
}

// A start-up check that throws is reported in the status line, and the server choice does
// not stay locked behind a check that never ends.
TEST_F(ControllerTest, AStartupCheckThatFailsIsReportedAndEndsTheCheck) {
    TuClientApp app;
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[I]\nClass=TuInfLable\n"), {});
    app.SetMainForm(&form);
    app.hooks.startupCheck = [] { throw std::runtime_error("no update flow"); };
    app.Open();
    EXPECT_TRUE(SpinUntil([&] { return !app.CheckVer(); }));
    auto* label = form.findChild<TuInfLable*>("I");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "操作失败：no update flow");
}

TEST_F(ControllerTest, PrintAndAccountButtonsReachTheMainWindow) {
    TuClientApp app;
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[S]\nClass=TuStartBtton\n[I]\nClass=TuInfLable\n"),
                           app.Bindings());
    app.SetMainForm(&form);
    app.Print(mtWaringin, "正在连接服务器");
    auto* label = dynamic_cast<TuInfLable*>(form.findChild<QWidget*>("I"));
    EXPECT_EQ(label->text(), "正在连接服务器");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    app.PrintEx(nullptr, "下载中");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    auto* start = form.findChild<QWidget*>("S");
    EXPECT_FALSE(start->isEnabled());
    app.EnableAccountButtons(true);
    EXPECT_TRUE(start->isEnabled());
}

// The connection may drop while a launch runs (its message box runs the event loop): the
// start button then stays disabled after the launch instead of coming back.
TEST_F(ControllerTest, TheStartButtonStaysDisabledWhenTheConnectionDroppedDuringALaunch) {
    TuClientApp app;
    SetApplication(&app);
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[S]\nClass=TuStartBtton\n"), {});
    app.SetMainForm(&form);
    auto* start = form.findChild<TuStartBtton*>("S");
    ASSERT_NE(start, nullptr);
    app.EnableAccountButtons(true);
    app.hooks.startGame = [&] { app.EnableAccountButtons(false); };
    start->click();
    EXPECT_FALSE(start->isEnabled());
    app.hooks.startGame = [] {};
    app.EnableAccountButtons(true);
    start->click();
    EXPECT_TRUE(start->isEnabled());
    SetApplication(nullptr);
}

TEST_F(ControllerTest, CloseAnsweredNoLeavesEverythingAndYesClosesTheConnection) {
    TuClientApp app;
    int closed = 0;
    app.hooks.closeConnection = [&] { ++closed; };
    QString asked;
    app.confirm = [&](const QString& text, const QString&) {
        asked = text;
        return false;
    };
    app.CloseLauncher();
    EXPECT_EQ(asked, "确定关闭登录器吗？");
    EXPECT_EQ(closed, 0);
    app.confirm = [](const QString&, const QString&) { return true; };
    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    QTimer::singleShot(0, [&] { app.CloseLauncher(); });
    QCoreApplication::exec();
    EXPECT_EQ(closed, 1);
}

TEST_F(ControllerTest, OpenUrlHandsTheAddressToTheOpener) {
    TuClientApp app;
    std::vector<std::string> opened;
    app.openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    app.OpenURL("http://127.0.0.1/home");
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1/home"});
}

TEST_F(ControllerTest, AnAddressThatCannotBeOpenedIsReportedInTheStatusLine) {
    TuClientApp app;
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[S]\nClass=TuInfLable\n"), app.Bindings());
    app.SetMainForm(&form);
    app.openUrl = [](const std::string&) { return false; };
    auto* status = dynamic_cast<TuInfLable*>(form.findChild<QWidget*>("S"));
    app.OpenURL("www.example.com");
    EXPECT_EQ(status->text(), "无法打开网页：没有可用的浏览器");
    app.OpenURL("file:///etc/passwd");
    EXPECT_EQ(status->text(), "无法打开此网址：file:///etc/passwd");
    app.SetMainForm(nullptr);
}

TEST_F(ControllerTest, DialogsAreCentredOverTheMainWindow) {
    EXPECT_EQ(CentreOver(QRect(100, 50, 867, 461), QSize(400, 300)), QPoint(333, 130));
    EXPECT_EQ(CentreOver(QRect(0, 0, 300, 200), QSize(401, 301)), QPoint(-50, -50));
}

// A child process that has ended but is not reaped yet, as a game client the watch finds.
pid_t EndedClient() {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT);
    return ended;
}

TEST_F(ControllerTest, EndedClientsAreReapedAndTheMainWindowComesBack) {
    TuClientApp app;
    TMainForm form(true);
    form.LoadFromSkinFiles({}, {});
    app.SetMainForm(&form);
    form.hide();
    pid_t running = fork();
    if (running == 0) {
        pause();
        _exit(0);
    }
    const pid_t ended = EndedClient();
    auto& clients = LauncherState().ClientProcesses;
    clients = {std::to_string(running), std::to_string(ended), "garbage"};
    app.WatchClients();
    EXPECT_EQ(clients, std::vector<std::string>{std::to_string(running)});
    EXPECT_TRUE(form.isVisible());
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    clients.clear();
}

// Below the limit the launcher was only minimised when the client started: the window
// stays down when another client ends, instead of covering the game that still runs.
TEST_F(ControllerTest, AMinimisedWindowStaysDownWhenAClientEnds) {
    TuClientApp app;
    TMainForm form(true);
    form.LoadFromSkinFiles({}, {});
    app.SetMainForm(&form);
    form.showMinimized();
    const pid_t ended = EndedClient();
    auto& clients = LauncherState().ClientProcesses;
    clients = {std::to_string(ended)};
    app.WatchClients();
    EXPECT_TRUE(clients.empty());
    EXPECT_TRUE(form.isMinimized());
}

// Two checks in a row must find the clocks drifting apart: a single jump (a suspend seen
// by one clock only, the launcher stopped between reading them) is no abnormal speed.
TEST_F(ControllerTest, SpeedMonitorReportsClocksDriftingApartTwiceInARow) {
    std::chrono::nanoseconds steady{0}, reference{0};
    std::vector<std::string> reports;
    TDMKernelMonitor monitor([&](const std::string& report) { reports.push_back(report); }, 0.2,
                             [&] { return steady; }, [&] { return reference; });
    monitor.SetWorking(true);
    struct Step {
        int steadyMs, referenceMs;
        bool reported;
    };
    for (const Step& step :
         {Step{1000, 1010, false}, Step{1000, 3000, false}, Step{1000, 3000, true},
          Step{1000, 500, true}, Step{1000, 1150, false}, Step{1000, 600000, false},
          Step{1000, 1000, false}, Step{0, 5000, false}}) {
        steady += std::chrono::milliseconds(step.steadyMs);
        reference += std::chrono::milliseconds(step.referenceMs);
        std::size_t before = reports.size();
        monitor.Check();
        EXPECT_EQ(reports.size() > before, step.reported)
            << step.steadyMs << " " << step.referenceMs;
    }
}

// The monitor's own clocks are both monotonic: the wall clock, which suspend and resume or
// setting the time move by any amount, is not one of them.
TEST_F(ControllerTest, SpeedMonitorComparesMonotonicClocksOnly) {
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    for (auto clock : {TDMKernelMonitor::SteadyNow, TDMKernelMonitor::ReferenceNow}) {
        const auto first = clock();
        EXPECT_LE(first, clock());
        EXPECT_GT(wall - first, std::chrono::hours(24 * 365)) << "a wall clock";
    }
}

TEST_F(ControllerTest, SpeedMonitorReportsAreRelayedAndPrintedAsErrors) {
    TuClientApp app;
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[I]\nClass=TuInfLable\n"), {});
    app.SetMainForm(&form);
    std::vector<std::string> relayed;
    app.hooks.relayToClients = [&](const std::string& report) { relayed.push_back(report); };
    app.KernelMonitorEvent("abnormal system speed");
    EXPECT_EQ(relayed, std::vector<std::string>{"abnormal system speed"});
    auto* label = dynamic_cast<TuInfLable*>(form.findChild<QWidget*>("I"));
    EXPECT_EQ(label->text(), "abnormal system speed");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(ModuleRelease, WritesTheResourceBesideTheExecutableWhenTheProbeFails) {
    TempFolder folder;
    EXPECT_FALSE(ProbeOrReleaseModule("libtorvane-not-there.so", "TESTRES", folder.path()));
    EXPECT_EQ(ReadFile(folder / "libtorvane-not-there.so"), "resource for tests\n");
    EXPECT_TRUE(ProbeOrReleaseModule("libc.so.6", "TESTRES", folder.path()));
    EXPECT_FALSE(std::filesystem::exists(folder / "libc.so.6"));
    EXPECT_FALSE(ProbeOrReleaseModule("libtorvane-none.so", "NORESOURCE", folder.path()));
    EXPECT_FALSE(std::filesystem::exists(folder / "libtorvane-none.so"));
}

// Another running launcher may have the library mapped: the file beside the executable is
// found there (not only through the loader's search), left alone when it already holds the
// resource, and otherwise replaced by a new file, never rewritten in place.
TEST(ModuleRelease, LeavesAnUpToDateLibraryAloneAndReplacesAStaleOneWhole) {
    TempFolder folder;
    const std::filesystem::path file = folder / "libtorvane-beside.so";
    ProbeOrReleaseModule("libtorvane-beside.so", "TESTRES", folder.path());
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(file, longAgo);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    ProbeOrReleaseModule("libtorvane-beside.so", "TESTRES", folder.path());
    EXPECT_EQ(std::filesystem::last_write_time(file), longAgo) << "rewritten although unchanged";

    test::WriteFile(file, "stale library of an older launcher");
    std::ifstream mappedElsewhere(file, std::ios::binary);
    ProbeOrReleaseModule("libtorvane-beside.so", "TESTRES", folder.path());
    EXPECT_EQ(ReadFile(file), "resource for tests\n");
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the old file was written in place";
    std::string seenByTheOtherLauncher(std::istreambuf_iterator<char>(mappedElsewhere), {});
    EXPECT_EQ(seenByTheOtherLauncher, "stale library of an older launcher");
}

TEST(Shield, ReleasesLoadsByFullPathAndStartsOffTheCallingThread) {
    TempFolder folder;
    TShield shield(folder.path());
    EXPECT_FALSE(shield.Start("x"));  // no library yet
    shield.Prepare();
    ASSERT_TRUE(std::filesystem::exists(folder / kShieldLibraryName));

    std::promise<std::thread::id> called;
    ASSERT_TRUE(
        shield.Start("QUJDRA==", [&](int) { called.set_value(std::this_thread::get_id()); }));
    EXPECT_NE(called.get_future().get(), std::this_thread::get_id());
    void* handle = shield.Handle();
    ASSERT_NE(handle, nullptr);
    auto lastData = reinterpret_cast<const char* (*)()>(dlsym(handle, "StandInLastData"));
    EXPECT_STREQ(lastData(), "QUJDRA==");

    std::filesystem::remove(folder / kShieldLibraryName);  // a second check reuses the handle
    std::promise<void> again;
    ASSERT_TRUE(shield.Start("RUZH", [&](int) { again.set_value(); }));
    again.get_future().get();
    EXPECT_EQ(shield.Handle(), handle);
    EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(handle, "StandInCalls"))(), 2);
}

TEST(Shield, SkipsALibraryWithoutTheStartExport) {
    TempFolder folder;
    std::filesystem::copy_file(std::filesystem::path(TORVANE_NO_EXPORT_LIBRARY),
                               folder / kShieldLibraryName);
    TShield shield(folder.path());
    EXPECT_FALSE(shield.Start("x"));
}

}  // namespace
}  // namespace torvane
