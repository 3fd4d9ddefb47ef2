// Public. Runs blocking work on a thread of its own while the calling GUI thread keeps
// handling its events (painting, timers, sockets), then hands back the result or rethrows
// the work's exception. Called from any other thread, the work simply runs there.
//
// The work is given a cancel flag and must end soon after it turns true: it turns true when
// the application quits while the work runs (the player closed the launcher), so a transfer
// that waits on a silent host does not hold the closing window.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

namespace torvane {

template <class Work>
auto RunOffGuiThread(Work work) -> decltype(work(std::declval<const std::atomic<bool>&>())) {
    std::atomic<bool> cancel{false};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return work(cancel);

    using Result = decltype(work(cancel));
    std::optional<Result> result;
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result.emplace(work(cancel));
        } catch (...) {
            error = std::current_exception();
        }
        // Queued: the quit waits in the loop's queue even if the loop has not started yet.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop also ends, or does not even start, when the application quits: the work is
    // then called off rather than waited for.
    cancel = true;
    worker.join();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

}  // namespace torvane
