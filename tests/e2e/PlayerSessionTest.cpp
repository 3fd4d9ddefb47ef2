// A player's session with the launcher in a real X11 server (Xvfb at depth 24, started and
// stopped by this program), through the demo world and the launcher's own window, dialogs and
// message boxes, driven by mouse and keyboard: a server picked in the tree and then in the
// server box, an account registered and its password changed, the settings opened and saved,
// a client started, the server list refreshed (the shown, the held and the started server stay
// the same), and the launcher closed with its × button.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "launcher/account/dialogs/FRMChangePWD.h"
#include "launcher/account/dialogs/FrmMessageBox.h"
#include "launcher/account/dialogs/FrmNewAccount.h"
#include "launcher/app/ClientApp.h"
#include "launcher/app/LauncherServices.h"
#include "launcher/core/LauncherState.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/uEDCode.h"
#include "launcher/serverlist/settings/GameSetting.h"
#include "launcher/ui/MainForm.h"
#include "launcher/ui/SkinControls.h"
#include "launcher/ui/skin/SkinData.h"
#include "platform/chores/Display.h"
#include "sim/gameclient/LaunchReport.h"
#include "tests/e2e/DemoWorld.h"
#include "tests/ui/XvfbSession.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::RunEventsUntil;

const bool kOnX11 = (test::InstallXvfbSession(), true);
constexpr std::chrono::seconds kStepLimit(30);
// Apart from the demo's and the other end-to-end test's addresses, so all can run at once.
constexpr test::TWorldAddresses kWorld{"127.0.0.1:18495", "127.0.0.92:7000", "127.0.0.90",
                                       "127.0.0.91:7000"};

template <typename T>
T* Control(QWidget& form, const char* name) {
    return dynamic_cast<T*>(form.findChild<QWidget*>(name));
}

// Answers every message box the launcher shows, as the player reads and closes it: 是 where
// it asks, else 确定. Keeps what each said.
class BoxReader {
public:
    struct TBox {
        std::string caption, text;
        QStringList buttons;
    };
    BoxReader() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
        poll_.start(50);
    }
    bool WaitFor(std::size_t count) {
        return RunEventsUntil([&] { return boxes.size() >= count; }, kStepLimit);
    }
    std::vector<TBox> boxes;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QStringList buttons;
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            buttons.sort();
            boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString(), buttons});
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QTest::mouseClick(yes ? yes : box->button(QMessageBox::Ok), Qt::LeftButton);
        } else if (auto* hint = dynamic_cast<TFrmMessageBox*>(modal)) {
            boxes.push_back({"", hint->LabelHintMsg->text().toStdString()});
            QTest::mouseClick(hint->btnOK, Qt::LeftButton);
        }
    }
    QTimer poll_;
};

// Runs `steps` on the modal dialog of type Dialog once the launcher has opened it (the click
// that opens it returns only when it closes).
template <class Dialog>
void WhenOpen(std::function<void(Dialog&)> steps) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, steps] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll->stop();
        poll->deleteLater();
        steps(*dialog);
    });
    poll->start(50);
}

// Clicks into each field and types its text, then clicks the dialog's OK button.
void TypeAndConfirm(std::initializer_list<std::pair<QLineEdit*, const char*>> fields,
                    QPushButton* ok) {
    for (const auto& [field, text] : fields) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QString::fromUtf8(text));
    }
    QTest::mouseClick(ok, Qt::LeftButton);
}

// The server the window shows: the tree's highlighted node and the server box's entry.
std::pair<std::string, std::string> Shown(TuTreeView& tree, QComboBox& box) {
    QTreeWidgetItem* node = tree.currentItem();
    return {node ? node->text(0).toStdString() : "", box.currentText().toStdString()};
}

QTreeWidgetItem* NodeNamed(TuTreeView& tree, const char* name) {
    const auto found =
        tree.findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// The launch report of the client the launcher started last.
sim::TReport LastLaunch(const fs::path& game) {
    const pid_t pid = std::stoi(LauncherState().ClientProcesses.back());
    const fs::path file = game / sim::LaunchReportFileName(pid);
    if (!RunEventsUntil([&] { return fs::exists(file); }, kStepLimit)) return {};
    RunEventsUntil([&] { return sim::ParseReport(test::ReadWholeFile(file)).count("ServerName"); },
                   kStepLimit);
    return sim::ParseReport(test::ReadWholeFile(file));
}

TEST(PlayerSession, PickRegisterChangeSettingsStartRefreshAndClose) {
    test::DemoWorld world("session", kWorld);
    ASSERT_TRUE(world.Ready()) << "the demo world did not start:\n" << world.Log();
    const fs::path game = world.Dir() / "game";
    fs::create_directories(world.Dir() / "tmp");
    setenv("TMPDIR", (world.Dir() / "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (world.Dir() / "config").c_str(), 1);
    LauncherState().GameDir = game.string() + "/";
    test::ClientReaper reaper;
    BoxReader boxes;

    // The launcher's window on the real screen, as its start-up builds it.
    TuClientApp app;
    SetApplication(&app);
    auto services = std::make_unique<TLauncherServices>(
        app, TLauncherServices::TOptions{game / "torvane", nullptr});
    services->resManager.m_wListenPort = 0;
    TMainForm form(platform::GetColorDepth() == 32, platform::HasTranslucentWindows());
    TMainFormBindings bindings = app.Bindings();
    services->Bind(bindings);
    form.LoadFromSkinData(ReadSkinData(game / "torvane"), bindings);
    app.SetMainForm(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    app.Open();
    ASSERT_TRUE(RunEventsUntil([&] { return !app.CheckVer(); }, kStepLimit));
    auto& tree = *Control<TuTreeView>(form, "ServerTree");
    auto& box = *Control<TuServerCombobox>(form, "ServerBox");
    auto& news = *Control<TuWebBrowser>(form, "News");
    ASSERT_EQ(tree.topLevelItemCount(), 2) << "the server list did not arrive";
    EXPECT_TRUE(RunEventsUntil(
        [&] { return news.toPlainText().contains(QString::fromUtf8("龙城传奇新区今日开放")); },
        kStepLimit))
        << news.toPlainText().toStdString();
    TServerListServices& serverList = services->ServerList();
    const auto connectedTo = [&](const char* name) {
        return RunEventsUntil(
            [&] {
                return serverList.connection.Connected() && LauncherState().SelServerName == name;
            },
            kStepLimit);
    };

    // A server picked in the tree, then another in the server box.
    QTreeWidgetItem* direct = NodeNamed(tree, "网通一区");
    ASSERT_NE(direct, nullptr);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(direct).center());
    ASSERT_TRUE(connectedTo("网通一区"));
    EXPECT_EQ(Shown(tree, box), (std::pair<std::string, std::string>{"网通一区", "网通一区"}));
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_TRUE(RunEventsUntil([&] { return box.view()->isVisible(); }, kStepLimit));
    const QModelIndex first = box.model()->index(box.findText(QString::fromUtf8("龙城一区")), 0);
    const QPoint entry = box.view()->visualRect(first).center();
    // The list ignores a release as quick as a double click after it opened.
    QTest::mouseMove(box.view()->viewport(), entry, QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(box.view()->viewport(), Qt::LeftButton, {}, entry);
    ASSERT_TRUE(connectedTo("龙城一区"));
    EXPECT_EQ(Shown(tree, box), (std::pair<std::string, std::string>{"龙城一区", "龙城一区"}));

    // Registering an account, then changing its password.
    WhenOpen<TFrmNewAccount>([&](TFrmNewAccount& dialog) {
        TypeAndConfirm({{dialog.EditAccount, "wanderer"},
                        {dialog.EditPassword, "secret1"},
                        {dialog.EditConfirm, "secret1"},
                        {dialog.EditQuiz1, "pet"},
                        {dialog.EditAnswer1, "cat"}},
                       dialog.ButtonOK);
    });
    QTest::mouseClick(Control<TuRegisterButton>(form, "RegisterButton"), Qt::LeftButton);
    ASSERT_TRUE(boxes.WaitFor(1));
    EXPECT_EQ(boxes.boxes[0].caption, DecodeProtectedText(protected_text::kRegisterOkCaption));
    EXPECT_EQ(boxes.boxes[0].buttons, QStringList{"确定"});
    WhenOpen<TFRMChangePWD>([&](TFRMChangePWD& dialog) {
        TypeAndConfirm({{dialog.EditAccount, "wanderer"},
                        {dialog.EditPassword, "secret1"},
                        {dialog.EditNewPassword, "secret2"},
                        {dialog.EditConfirm, "secret2"}},
                       dialog.ButtonOK);
    });
    QTest::mouseClick(Control<TuChangePassButton>(form, "ChangePassButton"), Qt::LeftButton);
    ASSERT_TRUE(boxes.WaitFor(2));
    EXPECT_EQ(boxes.boxes[1].caption, DecodeProtectedText(protected_text::kChangePwdOkCaption));

    // The settings: window mode switched, the next resolution, saved with 确定; the main
    // window shows what was saved, and the client starts with it.
    std::string chosenResolution;
    const bool wasFullScreen = LauncherState().WindowFlag;
    WhenOpen<TFrmSetting>([&](TFrmSetting& dialog) {
        QTest::mouseClick(dialog.chkWindow, Qt::LeftButton);
        dialog.cbbScreenSize->setFocus();
        QTest::keyClick(dialog.cbbScreenSize, Qt::Key_Down);
        chosenResolution = dialog.cbbScreenSize->currentText().toStdString();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(Control<TuConfigButton>(form, "ConfigButton"), Qt::LeftButton);
    EXPECT_EQ(LauncherState().WindowFlag, !wasFullScreen);
    const std::string fullScreen = wasFullScreen ? "0" : "1";
    const std::string saved = test::ReadWholeFile(SettingsFileName("龙城传奇"));
    EXPECT_NE(saved.find("窗口化=" + fullScreen), std::string::npos) << saved;
    EXPECT_NE(saved.find("分辨率=" + chosenResolution), std::string::npos) << saved;
    EXPECT_EQ(Control<TuWindowCheckBox>(form, "WindowMode")->isChecked(), wasFullScreen);
    std::string starred = chosenResolution;
    std::replace(starred.begin(), starred.end(), 'x', '*');
    const QString shownResolution = Control<TuFplCombobox>(form, "Resolution")->currentText();
    EXPECT_TRUE(shownResolution == QString::fromStdString(starred) || shownResolution.isEmpty())
        << shownResolution.toStdString();

    // A client of the shown server.
    QTest::mouseClick(Control<TuStartBtton>(form, "StartButton"), Qt::LeftButton);
    ASSERT_EQ(LauncherState().ClientProcesses.size(), 1u) << "no client was started";
    sim::TReport launch = LastLaunch(game);
    EXPECT_EQ(launch["ServerName"], "龙城一区");
    EXPECT_EQ(launch["WindowFlag"], fullScreen);
    form.showNormal();  // back from the taskbar
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The list refreshes: the same server stays shown, held and started.
    constexpr int kMarkRole = Qt::UserRole + 100;
    tree.topLevelItem(0)->setData(0, kMarkRole, "before the refresh");
    app.hooks.refreshServerList();
    ASSERT_FALSE(tree.topLevelItem(0)->data(0, kMarkRole).isValid()) << "no refresh";
    EXPECT_EQ(Shown(tree, box), (std::pair<std::string, std::string>{"龙城一区", "龙城一区"}));
    EXPECT_EQ(LauncherState().SelServerName, "龙城一区");
    ASSERT_TRUE(RunEventsUntil(
        [&] { return Control<TuStartBtton>(form, "StartButton")->isEnabled(); }, kStepLimit));
    QTest::mouseClick(Control<TuStartBtton>(form, "StartButton"), Qt::LeftButton);
    ASSERT_EQ(LauncherState().ClientProcesses.size(), 2u) << "no second client was started";
    EXPECT_EQ(LastLaunch(game)["ServerName"], "龙城一区");
    form.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // × asks, 是 closes.
    QTimer::singleShot(
        0, [&] { QTest::mouseClick(Control<TuCloseButton>(form, "Close"), Qt::LeftButton); });
    EXPECT_EQ(QApplication::exec(), 0);
    if (void* forwarding = app.Shield().Handle()) {  // as the start-up does after its loop
        using Stop = std::int32_t (*)();
        if (auto stop = reinterpret_cast<Stop>(dlsym(forwarding, "morvexStop"))) stop();
    }
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "确定关闭登录器吗？");
    EXPECT_EQ(boxes.boxes.back().buttons, (QStringList{"否", "是"}));
    app.SetMainForm(nullptr);
    services.reset();
    SetApplication(nullptr);
    for (const std::string& pid : LauncherState().ClientProcesses) {
        const pid_t client = std::stoi(pid);
        EXPECT_TRUE(
            RunEventsUntil([&] { return waitpid(client, nullptr, WNOHANG) == client; }, kStepLimit))
            << "a client did not end with the launcher";
    }
    LauncherState().ClientProcesses.clear();
}

}  // namespace
}  // namespace torvane
