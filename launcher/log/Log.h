// Public. The launcher's daily log (unit uLog).
//
// Any thread queues a message with TLogger::AddLog and returns at once; the one
// writer thread (LoggerThread.h), running between StartLogger and StopLogger,
// writes the queue to "Log/" beside the executable every three seconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/SyncObj.h"
#include "launcher/log/LogClock.h"
#include "launcher/log/LogFileStream.h"

namespace torvane {

enum TLogLevel : std::uint8_t { llMessage, llFatal, llError, llWarning, llDebug };

// One queued message, complete with prefix and line end.
struct TLogEntry {
    std::int32_t Date = 0;  // DayNumber of the day it was queued
    TLogLevel Level = llMessage;
    std::u16string Text;
};

class TLogger {
public:
    // Creates the folder `APath` (and its parents) when missing, ignoring failure;
    // registers with the writer thread when one runs.
    TLogger(std::filesystem::path APath, std::string APrefixFileName,
            TLogClock clock = SystemLocalTime);
    // Unregisters, then writes what is still queued.
    ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // Any thread: formats the line and queues it; never touches the disk.
    // Invalid UTF-8 in the message is written as U+FFFD.
    void Log(std::string_view AMsg, TLogLevel ALevel = llMessage);

    // Any thread, at any time: Log on the writer thread's default logger; does nothing
    // when no writer thread runs, also before StartLogger, during and after StopLogger.
    static void AddLog(std::string_view utf8Message, TLogLevel level = llMessage);

    bool WritePrefix() const { return FWritePrefix.load(std::memory_order_relaxed); }
    void SetWritePrefix(bool value) { FWritePrefix.store(value, std::memory_order_relaxed); }

    // Writer thread only: the file the next entry of the current day goes to.
    const std::filesystem::path& LogFile() const { return FLogFile; }

    // Writer thread only (or the owner when no writer thread serves this logger):
    // writes every queued entry. An entry that cannot be written is dropped.
    void Flush();

private:
    void BuildLogFileName();
    void WriteEntries();
    void WriteBatch(std::u16string& batch);

    std::int32_t FLogDate;
    std::string FPrefixFileName;
    std::filesystem::path FPath;
    std::filesystem::path FLogFile;
    TFixedThreadList<TLogEntry> FLogs;
    std::vector<TLogEntry> FList;
    LogFileStream FLogFileStream;
    std::atomic<bool> FWritePrefix{true};
    TLogClock FClock;
};

// Start the writer thread with the default logger for "<executable folder>/Log";
// stop it after a last flush. Both do nothing when there is nothing to do.
// Call them from one thread (the program's main thread).
void StartLogger();
void StopLogger();

}  // namespace torvane
