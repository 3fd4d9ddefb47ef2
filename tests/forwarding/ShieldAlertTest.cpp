// The launcher's side of the library's alerts: the real library, started with
// unusable data, reports its start failure; the launcher shows it as a message
// box on the GUI thread, and the library's start ends (with 170) only once the
// player has closed the box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "launcher/app/Shield.h"
#include "tests/ui/QtTestApp.h"

namespace torvane {
namespace {

// Runs the GUI's events until `done` holds, up to 20 s.
bool processEventsUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QMessageBox* shownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

TEST(ShieldAlerts, AStartFailureIsShownOnTheGuiThreadAndHoldsTheStartUntilClosed) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication& app = test::TestApp();
    TShield shield(MORVEX_LIBRARY_DIR);
    std::atomic<int> result{-1};
    // The box runs its own loop; the player is played by a timer inside it.
    QString title, text;
    bool onGuiThread = false, startWaited = false;
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
        QMessageBox* box = shownBox();
        if (!box) return;
        player.stop();
        title = box->windowTitle();
        text = box->text();
        onGuiThread = QThread::currentThread() == app.thread();
        startWaited = result == -1;
        box->button(QMessageBox::Ok)->click();
    });
    player.start(50);
    ASSERT_TRUE(shield.Start("not configuration data", [&](int r) { result = r; }));
    ASSERT_TRUE(processEventsUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 170);
    EXPECT_EQ(title, QString::fromUtf8("错误提示"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("。"))) << text.toStdString();
    EXPECT_TRUE(onGuiThread);
    EXPECT_TRUE(startWaited);  // the library waited for the player
}

// With the GUI's loop gone, an alert waits for nobody.
TEST(ShieldAlerts, ReleasedAlertsReturnAtOnce) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    test::TestApp();
    TShield shield(MORVEX_LIBRARY_DIR);
    shield.ReleaseAlerts();
    std::atomic<bool> returned{false};
    std::thread library([&] {
        shield.ShowAlert("提示", "text");
        returned = true;
    });
    library.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(shownBox(), nullptr);
}

}  // namespace
}  // namespace torvane
