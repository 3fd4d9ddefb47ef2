/*
 * Implements the update flow's host by turning each call from the flow's thread into work queued
 * on the application object's thread through Qt's queued invocation, so widgets and controller
 * state are touched only there. Progress calls change every progress bar of one kind found among
 * the main window's children. CheckServerInfo is the one call that waits: it polls a future until
 * the queued work answers or Close sets the closing flag. The closing flag also stops further
 * posts, and the resource folder is copied under a mutex so ResourceDir can be read from any
 * thread.
 */
#include "launcher/app/UpdateFlowHost.h"

#include <QApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <memory>

#include "launcher/app/ClientApp.h"
#include "launcher/core/LauncherState.h"
#include "launcher/ui/MainForm.h"
#include "launcher/ui/SkinControls.h"
#include "platform/chores/Desktop.h"

namespace torvane {
namespace {

// Progress bars take int ranges while the flow counts in 64 bits: negatives become 0 and larger
// values become INT_MAX, e.g. a maximum of 5,000,000,000 is shown as 2147483647.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

template <class Bar, class Change>
void ForEachBar(TuClientApp& app, Change change) {
    // Without a main window the change is skipped, so posts that run while no window is set do
    // nothing.
    if (TMainForm* form = app.MainForm()) {
        for (Bar* bar : form->findChildren<Bar*>()) change(*bar);
    }
}

}  // namespace

TAppUpdateFlowHost::TAppUpdateFlowHost(TuClientApp& app, std::function<bool()> checkServerInfo)
    : app_(app), checkServerInfo_(std::move(checkServerInfo)) {}

std::string TAppUpdateFlowHost::ResourceDir() const {
    std::lock_guard lock(resourceDirLock_);
    return resourceDir_;
}

void TAppUpdateFlowHost::Post(std::function<void()> work) {
    // Once closing is set, new work is dropped; work queued earlier still runs, which is why
    // CheckServerInfo's lambda tests closing_ again.
    if (closing_) return;
    QMetaObject::invokeMethod(&app_, std::move(work), Qt::QueuedConnection);
}

bool TAppUpdateFlowHost::CheckServerInfo() {
    // The promise is shared between this call and the queued lambda, so it stays alive while
    // either one still holds it.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    Post([this, answer] {
        const bool loaded = !closing_ && checkServerInfo_();
        {
            std::lock_guard lock(resourceDirLock_);
            // Copied on the GUI thread right after the check, under the lock, so ResourceDir on
            // the flow's thread never reads a half-written string.
            resourceDir_ = LauncherState().ResourceDir;
        }
        answer->set_value(loaded);
    });
    // Waits in 100 ms slices, so a Close during the wait is noticed within about 100 ms and the
    // flow's thread answers false instead of blocking on work that may never run.
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (closing_) return false;
    }
    return result.get();
}

void TAppUpdateFlowHost::Print(TMessageType type, const std::string& message) {
    Post([this, type, message] { app_.Print(type, message); });
}

void TAppUpdateFlowHost::ResetOverallBars(std::int64_t maximum) {
    Post([this, maximum] {
        ForEachBar<TuAllProgressBar>(app_, [&](TuAllProgressBar& bar) {
            bar.setRange(0, ClampToInt(maximum));
            bar.setValue(0);
        });
    });
}

void TAppUpdateFlowHost::StepOverallBars() {
    Post([this] {
        ForEachBar<TuAllProgressBar>(app_, [](TuAllProgressBar& bar) {
            // One step, capped at the maximum.
            bar.setValue(std::min(bar.value() + 1, bar.maximum()));
        });
    });
}

void TAppUpdateFlowHost::SetCurrentBars(std::int64_t maximum, std::int64_t position) {
    Post([this, maximum, position] {
        ForEachBar<TuCurProgressBar>(app_, [&](TuCurProgressBar& bar) {
            bar.setRange(0, ClampToInt(maximum));
            // A position of -1 changes only the range and keeps the bar's value; other positions
            // are capped at the maximum, e.g. maximum 100 and position 150 shows 100.
            if (position != -1) bar.setValue(ClampToInt(std::min(position, maximum)));
        });
    });
}

void TAppUpdateFlowHost::FillCurrentBars() {
    Post([this] {
        ForEachBar<TuCurProgressBar>(app_, [](TuCurProgressBar& bar) {
            bar.setValue(bar.maximum());
        });
    });
}

void TAppUpdateFlowHost::Terminate() {
    Post([] { QApplication::exit(0); });
}

void TAppUpdateFlowHost::CreateDesktopShortcut(const std::filesystem::path& launcher) {
    Post([launcher] {
        try {
            platform::CreateDesktopShortcut(launcher, TuClientApp::Title());
        } catch (const std::exception&) {
            // A missing shortcut is no reason to stop the start-up check.
        }
    });
}

void TAppUpdateFlowHost::StartSpeedMonitor() {
    Post([this] { app_.KernelMonitor().SetWorking(true); });
}

void TAppUpdateFlowHost::CheckVerEnded() {
    Post([this] { app_.FinishCheckVer(); });
}

}  // namespace torvane
