// Public. The log writer thread (unit uLog). One per process; see Log.h.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "launcher/log/Log.h"

namespace torvane {

class TLoggerThread {
public:
    static constexpr std::chrono::milliseconds kFlushInterval{3000};

    // Creates the default logger for `folder`, deletes diary files there older than
    // seven days, and starts writing every `flushInterval`. Becomes the process's
    // writer thread; throws std::logic_error when one exists already.
    explicit TLoggerThread(std::filesystem::path folder = DefaultFolder(),
                           TLogClock clock = SystemLocalTime,
                           std::chrono::milliseconds flushInterval = kFlushInterval);
    // Wakes the thread for a last flush of every logger, waits for it, and stops
    // being the writer thread. Loggers other than the default one outlive it.
    ~TLoggerThread();
    TLoggerThread(const TLoggerThread&) = delete;
    TLoggerThread& operator=(const TLoggerThread&) = delete;

    // The running writer thread, or null.
    static TLoggerThread* Current();
    // Any thread, at any time: queues the message on the running writer thread's default
    // logger; does nothing when none runs, also while one is being stopped.
    static void LogToCurrent(std::string_view message, TLogLevel level);
    static std::filesystem::path DefaultFolder();

    TLogger& Default() { return *FDefault; }

    // Any thread: the loggers the thread flushes.
    void AddLogger(TLogger* logger) { FLogs.Add(logger); }
    void RemoveLogger(TLogger* logger) { FLogs.Remove(logger); }

private:
    void Execute();
    void FlushAll();

    TFixedThreadList<TLogger*> FLogs;
    std::mutex eventMutex_;
    std::condition_variable event_;
    bool eventSignalled_ = false;  // guarded by eventMutex_
    std::chrono::milliseconds flushInterval_;
    std::unique_ptr<TLogger> FDefault;
    std::thread thread_;
};

}  // namespace torvane
