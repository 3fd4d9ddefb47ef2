// Public. Runs blocking work on a thread of its own while the calling GUI thread keeps
// handling its events (painting, timers, sockets), then hands back the result or rethrows
// the work's exception. Called from any other thread, the work simply runs there.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

namespace torvane {

template <class Work>
auto RunOffGuiThread(Work work) -> decltype(work()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return work();

    using Result = decltype(work());
    std::optional<Result> result;
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        // Queued: the quit waits in the loop's queue even if the loop has not started yet.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

}  // namespace torvane
