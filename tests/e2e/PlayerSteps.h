// Test support: a launcher whose services run in the test process, what a player does with it
// (choose a server, register an account) and what the test waits for afterwards (files the
// started client writes, its end). For the end-to-end tests on loopback.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <QLineEdit>
#include <QTreeWidgetItem>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "launcher/app/ClientApp.h"
#include "launcher/app/LauncherServices.h"
#include "launcher/core/LauncherState.h"
#include "launcher/serverlist/ServerItems.h"
#include "tests/account_dialogs/DialogTestSupport.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane::test {

inline constexpr std::chrono::seconds kPlayerStepLimit(30);

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file the started client writes, once it is there (empty after the step limit).
inline std::string WaitForClientFile(const std::filesystem::path& file) {
    if (!RunEventsUntil([&] { return std::filesystem::exists(file); }, kPlayerStepLimit)) return {};
    return ReadWholeFile(file);
}

// Whether the started client process (a child of this process) has ended.
inline bool ClientEnded(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// Ends whatever clients the launcher started and the test did not see end.
struct ClientReaper {
    ~ClientReaper() {
        for (const std::string& pid : LauncherState().ClientProcesses) {
            kill(std::stoi(pid), SIGKILL);
            waitpid(std::stoi(pid), nullptr, 0);
        }
        LauncherState().ClientProcesses.clear();
    }
};

// The controller with the services the start-up assembles around it, for the packed launcher
// `program`, without a window: the account prompts are recorded, and the micro-client service
// listens on any free port (the launch block names it). Reset `services` to close them.
struct ServicedLauncher {
    explicit ServicedLauncher(const std::filesystem::path& program)
        : services(std::make_unique<TLauncherServices>(
              app, TLauncherServices::TOptions{program, &prompts})) {
        services->resManager.m_wListenPort = 0;
        bindings = app.Bindings();
        services->Bind(bindings);
    }
    TuClientApp app;
    RecordingPrompts prompts;
    std::unique_ptr<TLauncherServices> services;
    TMainFormBindings bindings;
};

// A click on the server's node in the skin's server tree.
inline void ChooseServer(const TMainFormBindings& bindings, TServerItem& server) {
    QTreeWidgetItem node;
    node.setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&server)));
    bindings.treeMouseDown(&node);
}

// Fills the new-account form with an account and its first question, and sends it.
template <class Form>
void RegisterAccount(Form& form, const QString& account) {
    form.Initializa();
    form.show();
    form.EditAccount->setText(account);
    form.EditPassword->setText("secret1");
    form.EditConfirm->setText("secret1");
    form.EditQuiz1->setText("pet");
    form.EditAnswer1->setText("cat");
    form.ButtonOKClick();
}

}  // namespace torvane::test
