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
#include <memory>
#include <mutex>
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

// For work that cannot be called off (a host name lookup): the same, except that when the
// application quits meanwhile the work is left to end on its own thread and nothing is
// returned. `work` must own everything it uses (capture by value): it may outlive the caller.
template <class Work>
auto RunOffGuiThreadUnlessQuitting(Work work) -> std::optional<decltype(work())> {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return work();

    using Result = decltype(work());
    struct TShared {
        std::mutex mutex;  // guards everything below
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
        QEventLoop* loop = nullptr;  // null once the caller has stopped waiting
    };
    auto shared = std::make_shared<TShared>();
    QEventLoop loop;
    shared->loop = &loop;
    std::thread([shared, work = std::move(work)]() mutable {
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->error = error;
        shared->done = true;
        if (shared->loop)
            QMetaObject::invokeMethod(shared->loop, &QEventLoop::quit, Qt::QueuedConnection);
    }).detach();
    loop.exec();
    std::lock_guard lock(shared->mutex);
    shared->loop = nullptr;
    if (!shared->done) return std::nullopt;
    if (shared->error) std::rethrow_exception(shared->error);
    return std::move(shared->result);
}

}  // namespace torvane
