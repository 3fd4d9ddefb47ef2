/*
 * Formats log lines and writes them to daily files. Log builds the whole UTF-16 line and appends
 * it to the locked queue FLogs. Flush, run by the writer thread or the destructor, takes that
 * queue; WriteEntries then writes consecutive entries of one day as one batch per file, switching
 * name and stream when the day changes.
 */
#include <bit>
#include <cstdio>
#include <exception>
#include <system_error>

#include "launcher/log/Log.h"
#include "launcher/log/LoggerThread.h"
#include "platform/CodePage.h"
#include "platform/ProcessNumber.h"

namespace torvane {

namespace fs = std::filesystem;

// Batches are written as raw char16_t memory, which is UTF-16LE only on a little-endian machine.
static_assert(std::endian::native == std::endian::little,
              "diary files are written straight from memory as UTF-16LE");

namespace {

// The level words between the time and the message; indexed by TLogLevel.
constexpr std::u16string_view kLevelWords[] = {u"", u"(致命)", u"(错误)", u"(警告)", u"(调试)"};
constexpr std::size_t kLongestPrefix = 10 + 4 + 1;

void AppendTwoDigits(std::u16string& text, int value) {
    text.push_back(static_cast<char16_t>(u'0' + value / 10 % 10));
    text.push_back(static_cast<char16_t>(u'0' + value % 10));
}

// "[hh:mm:ss]", the level word and one space; nothing for an unknown level.
void AppendPrefix(std::u16string& text, TLogLevel level, const TLocalTime& now) {
    if (level > llDebug) return;
    text.push_back(u'[');
    AppendTwoDigits(text, now.Hour);
    text.push_back(u':');
    AppendTwoDigits(text, now.Minute);
    text.push_back(u':');
    AppendTwoDigits(text, now.Second);
    text.push_back(u']');
    text.append(kLevelWords[level]);
    text.push_back(u' ');
}

}  // namespace

TLogger::TLogger(fs::path APath, std::string APrefixFileName, TLogClock clock)
    : FPrefixFileName(std::move(APrefixFileName)),
      FPath(std::move(APath)),
      FClock(std::move(clock)) {
    std::error_code ignored;
    fs::create_directories(FPath, ignored);
    FLogDate = DayNumber(FClock());
    BuildLogFileName();
    // Registers only if a writer thread already runs; otherwise only the destructor's Flush writes
    // this logger's entries.
    if (TLoggerThread* thread = TLoggerThread::Current()) thread->AddLogger(this);
}

TLogger::~TLogger() {
    // Removing first keeps the writer thread from flushing this logger while the destructor's own
    // Flush runs.
    if (TLoggerThread* thread = TLoggerThread::Current()) thread->RemoveLogger(this);
    Flush();
}

void TLogger::Log(std::string_view AMsg, TLogLevel ALevel) {
    const TLocalTime now = FClock();
    TLogEntry entry{DayNumber(now), ALevel, {}};
    entry.Text.reserve(kLongestPrefix + AMsg.size() + 2);
    if (WritePrefix()) AppendPrefix(entry.Text, ALevel, now);
    platform::AppendUtf8AsUtf16(entry.Text, AMsg);
    entry.Text.append(u"\r\n");
    ThreadListLock queue(FLogs);
    queue.Items().push_back(std::move(entry));
}

void TLogger::AddLog(std::string_view utf8Message, TLogLevel level) {
    TLoggerThread::LogToCurrent(utf8Message, level);
}

void TLogger::Flush() {
    {
        ThreadListLock queue(FLogs);
        // Swapping under the lock hands the entries to FList, so Log can keep queueing while the
        // disk is written.
        FList.swap(queue.Items());
    }
    WriteEntries();
    FList.clear();
}

void TLogger::BuildLogFileName() {
    const TLocalTime date = DateOfDayNumber(FLogDate);
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
    // With the default logger's empty prefix the name starts with the date, which is what
    // LogFileDay reads when old files are deleted.
    FLogFile = FPath / (FPrefixFileName + dateText + "(" +
                        std::to_string(platform::ProcessNumber()) + ").log");
}

// Entries of one file are gathered and written together. An entry that meets a
// closed file which cannot be opened is dropped; the next entry tries again.
void TLogger::WriteEntries() {
    std::u16string batch;
    for (const TLogEntry& entry : FList) {
        try {
            if (entry.Date != FLogDate) {
                // Pending text belongs to the previous day's file, so it is written before the
                // name changes and the stream closes.
                WriteBatch(batch);
                FLogDate = entry.Date;
                BuildLogFileName();
                FLogFileStream.Close();
            }
            // If the open fails the entry is skipped, and the next entry retries the open.
            if (!FLogFileStream.IsOpen() && !FLogFileStream.Open(FLogFile)) continue;
            batch += entry.Text;
        } catch (const std::exception&) {
            // The entry is lost; the log goes on with the next one.
        }
    }
    WriteBatch(batch);
}

void TLogger::WriteBatch(std::u16string& batch) {
    if (batch.empty()) return;
    FLogFileStream.Write(batch.data(), batch.size() * sizeof(char16_t));
    batch.clear();
}

}  // namespace torvane
