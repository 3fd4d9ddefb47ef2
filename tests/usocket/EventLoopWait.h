#pragma once
// Test support: a process-wide QCoreApplication and a wait that runs this thread's event loop.

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace torvane::test {

inline QCoreApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "torvane-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until done() holds. The limit only keeps a broken test from hanging;
// it is far above any expected duration.
template <class Predicate>
bool RunEventsUntil(Predicate done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    TestApplication();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace torvane::test
