// The demo world on loopback, driven through the controller's wiring as the start-up
// assembles it: the remote server list, the forwarding library against the node simulator,
// a server selection connecting to the login server through the forwarded port, an account
// registration, the micro-client service fed by the selection's version package serving a
// stand-in game client, and the launcher's close reaching a connected client.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLineEdit>
#include <QProcess>
#include <QTreeWidgetItem>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/core/LauncherConfig.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/app/ClientApp.h"
#include "launcher/core/app/LauncherState.h"
#include "launcher/core/app/LauncherServices.h"
#include "launcher/core/uEDCode.h"
#include "launcher/serverlist/wiring/ServerListServices.h"
#include "tests/account_dialogs/DialogTestSupport.h"
#include "tests/serverlist_retrieval/RetrievalTestSupport.h"
#include "tests/ui/QtTestApp.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::RunEventsUntil;

constexpr std::chrono::seconds kStepLimit(30);
// Addresses of this test's world, apart from the demo's own so both can run at once.
constexpr char kSite[] = "127.0.0.1:18491";
constexpr char kLogin[] = "127.0.0.82:7000";
constexpr char kNode[] = "127.0.0.80";
constexpr char kForward[] = "127.0.0.81:7000";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The world's simulators, started by the demo's world builder and stopped on destruction.
class DemoWorld {
public:
    DemoWorld() : dir_(fs::temp_directory_path() / ("torvane-e2e-" + std::to_string(getpid()))) {
        const std::string command = std::string("DEMO_SITE=") + kSite + " DEMO_LOGIN=" + kLogin +
                                    " DEMO_NODE=" + kNode + " DEMO_FORWARD=" + kForward + " " +
                                    TORVANE_SOURCE_DIR "/sim/demo/world.sh " TORVANE_BINARY_DIR
                                                       " " +
                                    dir_.string() + " >" + (dir_.string() + ".log") + " 2>&1";
        ready_ = std::system(command.c_str()) == 0;
    }
    ~DemoWorld() {
        std::ifstream pids(dir_ / "pids");
        pid_t pid = 0;
        for (std::string name; pids >> pid >> name;) kill(pid, SIGTERM);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        fs::remove(dir_.string() + ".log", ignored);
    }
    bool Ready() const { return ready_; }
    std::string Log() const { return ReadFile(dir_.string() + ".log"); }
    const fs::path& Dir() const { return dir_; }
    bool Forwarding() const { return Log().find("forwarding on") != std::string::npos; }

private:
    fs::path dir_;
    bool ready_ = false;
};

// The settings a packed launcher of this world carries.
TLauncherConfig WorldConfig(bool forwarding) {
    const std::string site = std::string("http://") + kSite + "/";
    TLauncherConfig config = test::MakeConfig(site + "serverinfo.txt");
    config.ShieldEnabled = forwarding ? 1 : 0;
    test::SetText(config.ShieldUrl, site + "shield.txt");
    return config;
}

// A symbol of the started forwarding library, or nullptr.
template <class Function>
Function ForwardingExport(TuClientApp& app, const char* name) {
    void* handle = app.Shield().Handle();
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

struct StandInClient {
    QProcess process;
    StandInClient(const DemoWorld& world, const fs::path& script, std::uint16_t port,
                  bool waitForClose) {
        QStringList arguments{
            "--game",      QString::fromStdString((world.Dir() / "game").string()),
            "--reference", QString::fromStdString((world.Dir() / "client").string()),
            "--script",    QString::fromStdString(script.string()),
            "--port",      QString::number(port),
            "--timeout-s", "30"};
        if (waitForClose) arguments << "--wait-for-close";
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(TORVANE_GAMECLIENT, arguments);
    }
    bool Finished() { return process.state() == QProcess::NotRunning; }
    std::string Output() { return process.readAll().toStdString(); }
};

TEST(EndToEnd, ListForwardingAccountMicroClientAndClose) {
    test::TestApp();
    DemoWorld world;
    ASSERT_TRUE(world.Ready()) << "the demo world did not start:\n" << world.Log();
    const bool forwarding = world.Forwarding();

    TuClientApp app;
    TLauncherState state;
    state.GameDir = (world.Dir() / "game").string() + "/";
    TDownLoaderManager miniRes;
    miniRes.m_GameDir = world.Dir() / "game";
    miniRes.m_wListenPort = 0;
    TMiniClientPackage package(miniRes);
    test::RecordingPrompts prompts;
    TServerListServices::TOptions options;
    options.retrieval.readConfig = [forwarding] { return WorldConfig(forwarding); };
    options.prompts = &prompts;
    TServerListServices services(app, state, package, std::move(options));
    services.BindHooks();
    TMainFormBindings bindings = app.Bindings();
    services.Bind(bindings);

    // The list: two groups, the first server forwarded.
    ASSERT_TRUE(services.retrieval.CheckServerInfo()) << "the server list was not fetched";
    app.FinishCheckVer();
    ASSERT_EQ(app.ServerInfo().ServerList.Count(), 3);
    TServerItem& first = app.ServerInfo().ServerList.Items(0);

    // The forwarding library: started with the site's configuration, rules applied.
    if (forwarding) {
        using ListenState = std::int32_t (*)();
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                auto listening = ForwardingExport<ListenState>(app, "getListenState");
                return listening != nullptr && listening() == 1;
            },
            kStepLimit))
            << "the forwarding library did not apply the node's rules";
    }

    // Selecting the server connects to the login server (through the forwarded port) and
    // loads its version package into the micro-client service.
    QTreeWidgetItem node;
    node.setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&first)));
    bindings.treeMouseDown(&node);
    ASSERT_TRUE(RunEventsUntil([&] { return services.connection.Connected(); }, kStepLimit))
        << "no connection to the login server";
    EXPECT_EQ(state.SelServerName, first.DisplayName);
    ASSERT_TRUE(RunEventsUntil([&] { return miniRes.IsResVerFileRead(); }, kStepLimit))
        << "the selected server's version package did not arrive";

    // Registering an account over that connection.
    TFrmNewAccount& form = services.dialogs.FrmNewAccount();
    form.Initializa();
    form.show();
    form.EditAccount->setText("Traveller");
    form.EditPassword->setText("secret1");
    form.EditConfirm->setText("secret1");
    form.EditQuiz1->setText("pet");
    form.EditAnswer1->setText("cat");
    form.ButtonOKClick();
    ASSERT_TRUE(RunEventsUntil([&] { return !prompts.prompts.empty(); }, kStepLimit))
        << "the login server did not answer the registration";
    EXPECT_EQ(prompts.prompts[0].caption, DecodeProtectedText(protected_text::kRegisterOkCaption));

    // The stand-in client asks for images of two library kinds, a file and a sound.
    miniRes.StartWork(8, 2);
    miniRes.StartSocekt();
    ASSERT_TRUE(miniRes.IsSocketWork());
    const fs::path script = world.Dir() / "script.txt";
    {
        std::ofstream out(script);
        for (int i = 0; i < 30; ++i) out << "image Data\\Hum.wzl " << i << "\n";
        for (int i = 29; i >= 0; --i) out << "image Data\\Items.data " << i << "\n";
        out << "file Map\\0.map\nsound Wav\\Hit.wav\n";
    }
    StandInClient player(world, script, miniRes.GetPort(), false);
    ASSERT_TRUE(RunEventsUntil([&] { return player.Finished(); }, kStepLimit))
        << "the stand-in client did not finish";
    const std::string report = player.Output();
    EXPECT_EQ(player.process.exitCode(), 0) << report;
    EXPECT_NE(report.find("wrong 0, missing 0"), std::string::npos) << report;
    EXPECT_GT(miniRes.Stats().Merged.load(), 0u);

    // Closing the launcher: connected clients hear of it.
    const fs::path quiet = world.Dir() / "quiet.txt";
    std::ofstream(quiet) << "# connected, asking nothing\n";
    StandInClient waiting(world, quiet, miniRes.GetPort(), true);
    ASSERT_TRUE(RunEventsUntil([&] { return miniRes.ConnectedClients() == 1; }, kStepLimit))
        << "the waiting client did not connect";
    app.confirm = [](const QString&, const QString&) { return true; };
    app.CloseLauncher();
    miniRes.BoardCastIdent(MINI_LAUNCHER_CLOSE);  // what the start-up does after its loop
    ASSERT_TRUE(RunEventsUntil([&] { return waiting.Finished(); }, kStepLimit))
        << "the waiting client did not end";
    const std::string closing = waiting.Output();
    EXPECT_NE(closing.find("closing notice yes"), std::string::npos) << closing;

    using Stop = std::int32_t (*)();
    if (auto stop = ForwardingExport<Stop>(app, "morvexStop")) stop();
}

}  // namespace
}  // namespace torvane
