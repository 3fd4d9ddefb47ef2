#include "launcher/log/LoggerThread.h"

#include <atomic>
#include <shared_mutex>
#include <stdexcept>

#include "launcher/log/LogCleanup.h"
#include "platform/Paths.h"

namespace torvane {

namespace {

std::atomic<TLoggerThread*> gWriterThread{nullptr};

// Shared by every AddLog for the length of its queueing; taken alone to stop being the
// writer thread, so that no AddLog still uses a thread (and its default logger) once its
// destruction goes on.
std::shared_mutex gWriterInUse;

// Owned by StartLogger/StopLogger.
std::unique_ptr<TLoggerThread> gStartedThread;

}  // namespace

TLoggerThread::TLoggerThread(std::filesystem::path folder, TLogClock clock,
                             std::chrono::milliseconds flushInterval)
    : flushInterval_(flushInterval) {
    if (Current() != nullptr) throw std::logic_error("a log writer thread is running already");
    const TLocalTime now = clock();
    FDefault = std::make_unique<TLogger>(folder, "", std::move(clock));
    AddLogger(FDefault.get());
    DeleteOldLogFiles(folder, now);
    thread_ = std::thread(&TLoggerThread::Execute, this);
    std::unique_lock starting(gWriterInUse);
    gWriterThread.store(this, std::memory_order_release);
}

// The thread stops being the writer before the last flush, so that a late AddLog
// is dropped at once instead of reaching a logger about to go.
TLoggerThread::~TLoggerThread() {
    {
        std::unique_lock stopping(gWriterInUse);
        TLoggerThread* self = this;
        gWriterThread.compare_exchange_strong(self, nullptr);
    }
    {
        std::lock_guard lock(eventMutex_);
        eventSignalled_ = true;
    }
    event_.notify_all();
    thread_.join();
    RemoveLogger(FDefault.get());
    FDefault.reset();
}

TLoggerThread* TLoggerThread::Current() {
    return gWriterThread.load(std::memory_order_acquire);
}

void TLoggerThread::LogToCurrent(std::string_view message, TLogLevel level) {
    std::shared_lock using_(gWriterInUse);
    if (TLoggerThread* thread = Current()) thread->Default().Log(message, level);
}

std::filesystem::path TLoggerThread::DefaultFolder() {
    return platform::ExecutableDir() / "Log";
}

void TLoggerThread::Execute() {
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(eventMutex_);
            stopping = event_.wait_for(lock, flushInterval_, [this] { return eventSignalled_; });
        }
        try {
            FlushAll();
        } catch (const std::exception&) {
            // Out of memory while flushing: what was taken is lost, the next pass tries again.
        }
        if (stopping) return;
    }
}

// Lock order: the logger list, then each logger's queue.
void TLoggerThread::FlushAll() {
    ThreadListLock loggers(FLogs);
    for (TLogger* logger : loggers.Items()) logger->Flush();
}

void StartLogger() {
    if (!gStartedThread) gStartedThread = std::make_unique<TLoggerThread>();
}

void StopLogger() {
    gStartedThread.reset();
}

}  // namespace torvane
