/*
 * Loads the forwarding library from the executable's folder, starts it on a detached thread and
 * shows its alerts. An alert from a library thread is queued as a message box on the GUI thread,
 * and the caller then blocks on the shared AlertGate. It wakes when the box has closed or the gate
 * is released. The application's quit signal and the destructor both release the gate, so no
 * waiting library thread stays blocked once the event loop can no longer show the box.
 */
#include "launcher/app/Shield.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "launcher/app/ModuleRelease.h"
#include "launcher/log/Log.h"
#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"

namespace torvane {

namespace {

constexpr char kNoticeCaption[] = "提示";

using AlertHandler = void (*)(const char* caption, const char* text, void* context);
using SetAlertHandlerProc = void (*)(AlertHandler handler, void* context);

// The library's message box: its caption, its text, one OK button, no owner window.
void ShowBox(const std::string& caption, const std::string& text) {
    // The notice caption gets an information icon; any other caption gets a warning.
    QMessageBox box(caption == kNoticeCaption ? QMessageBox::Information : QMessageBox::Warning,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

void OnLibraryAlert(const char* caption, const char* text, void* context) {
    // Null pointers from the library become empty strings; context is the shield that Start
    // registered.
    static_cast<TShield*>(context)->ShowAlert(caption ? caption : "", text ? text : "");
}

}  // namespace

// Shared with the boxes queued for the GUI thread, which may outlive the shield.
struct TShield::AlertGate {
    std::mutex lock;
    std::condition_variable closed;
    bool released = false;
};

TShield::TShield(std::filesystem::path folder)
    : folder_(std::move(folder)), alerts_(std::make_shared<AlertGate>()) {
    // The slot captures the gate, not the shield, so it stays valid after the shield is gone;
    // without an application object only the destructor releases the gate.
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [gate = alerts_] {
            std::lock_guard lock(gate->lock);
            gate->released = true;
            gate->closed.notify_all();
        });
}

TShield::~TShield() {
    ReleaseAlerts();
    // The library outlives the shield: its later alerts go back to its own default.
    if (handle_ == nullptr) return;
    // A missing export leaves the route as it was.
    if (auto route = reinterpret_cast<SetAlertHandlerProc>(
            platform::FindLibrarySymbol(handle_, "morvexSetAlertHandler")))
        route(nullptr, nullptr);
}

void TShield::ReleaseAlerts() {
    std::lock_guard lock(alerts_->lock);
    alerts_->released = true;
    alerts_->closed.notify_all();
}

void TShield::ShowAlert(const std::string& caption, const std::string& text) {
    TLogger::AddLog("forwarding library: " + caption + ": " + text,
                    caption == kNoticeCaption ? llMessage : llWarning);
    auto* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // On the GUI thread the box runs modally here: a queued call would never run while this thread
    // waits.
    if (QThread::currentThread() == app->thread()) {
        ShowBox(caption, text);
        return;
    }
    // shown belongs to this alert while the gate is shared: notify_all wakes every waiting alert,
    // and each checks its own flag.
    auto shown = std::make_shared<bool>(false);
    auto gate = alerts_;
    {
        std::lock_guard lock(gate->lock);
        // Once released, no box is queued and nothing waits.
        if (gate->released) return;
    }
    QMetaObject::invokeMethod(
        app,
        [gate, shown, caption, text] {
            ShowBox(caption, text);
            // shown is set under the gate's lock, so the waiter cannot miss the wake-up between
            // its check and its wait.
            std::lock_guard lock(gate->lock);
            *shown = true;
            gate->closed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(gate->lock);
    gate->closed.wait(lock, [&] { return *shown || gate->released; });
}

void TShield::Prepare() {
    ProbeOrReleaseModule(kShieldLibraryName, kShieldResourceName, folder_);
}

bool TShield::Start(const std::string& shieldInfo, std::function<void(int)> done) {
    // The handle is loaded once and kept; later calls reuse it without checking the file again.
    if (handle_ == nullptr) {
        std::filesystem::path file = folder_ / kShieldLibraryName;
        // Only the file in the shield's folder is loaded, never a library found by the loader's
        // search.
        if (!std::filesystem::exists(file)) return false;
        handle_ = platform::LoadSharedLibrary(file.string());
        if (handle_ == nullptr) return false;
    }
    using StartProc = std::int32_t (*)(const char*);
    auto start = reinterpret_cast<StartProc>(platform::FindLibrarySymbol(handle_, "morvexStart"));
    if (start == nullptr) return false;
    // Without that export, alerts stay with the library's own handling.
    if (auto route = reinterpret_cast<SetAlertHandlerProc>(
            platform::FindLibrarySymbol(handle_, "morvexSetAlertHandler")))
        route(OnLibraryAlert, this);
    std::string ansi;
    try {
        // A text that cannot be converted fails Start before any thread begins, though the alert
        // route is already set by then.
        ansi = platform::Utf8ToAnsi(shieldInfo);
    } catch (const platform::ConversionError&) {
        return false;
    }
    // The thread owns copies of what it uses and is never joined: the library is never
    // stopped and lives until the process ends, as its own threads do.
    std::thread([start, ansi = std::move(ansi), done = std::move(done)] {
        try {
            const int result = start(ansi.c_str());
            // done runs on this detached thread, not on the GUI thread.
            if (done) done(result);
        } catch (const std::exception& error) {
            // Only std::exception is caught; a throw from start means done is never called.
            TLogger::AddLog(std::string("forwarding library start: ") + error.what(), llError);
        }
    }).detach();
    // True means only that the thread was started; the start's result arrives later through done.
    return true;
}

}  // namespace torvane
