/*
 * Tests TLoggerThread, the single process-wide writer behind the static TLogger::AddLog. While one
 * exists, AddLog queues into its default logger, and other loggers are served too; destroying it
 * writes whatever was queued. It also flushes on a period and refuses a second instance. Once it
 * is gone, Current reports none, and StartLogger and StopLogger may each be called twice in a row.
 */
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "launcher/log/LoggerThread.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using namespace logtest;
using torvane::TLogger;
using torvane::TLoggerThread;

// The lines of a diary file, as UTF-8, without the byte-order mark and line ends.
std::vector<std::string> DiaryLines(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes.substr(0, 2), kBom);
    std::u16string text;
    // Bytes are paired little-endian from offset 2, after the mark, and an odd final byte is
    // ignored.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    }
    std::vector<std::string> lines;
    std::istringstream in(platform::Utf16ToUtf8(text));
    // Lines are split on LF; each must end in CR, which is dropped.
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

using LoggerThread = LogFolder;

TEST_F(LoggerThread, StopWritesEverythingFourThreadsQueued) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    auto writer = std::make_unique<TLoggerThread>(dir_, FixedNow);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                TLogger::AddLog("thread " + std::to_string(t) + " message " + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Destroying the writer after every thread has joined must flush all 20000 queued entries.
    writer.reset();

    std::vector<int> next(kThreads, 0);
    const auto lines = DiaryLines(DiaryFile(dir_, "2024-05-01"));
    ASSERT_EQ(lines.size(), std::size_t(kThreads * kPerThread));
    // Threads may interleave, but each thread's messages must appear in the order it sent them;
    // next holds the index expected next for each thread.
    for (const std::string& line : lines) {
        int thread = 0, message = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "[14:03:09] thread %d message %d", &thread, &message),
                  2)
            << line;
        ASSERT_EQ(message, next[thread]++) << "thread " << thread << " out of order";
    }
}

TEST_F(LoggerThread, WritesPeriodicallyWithoutStopping) {
    // A 10 ms period lets the entry reach the disk while the writer keeps running, and the test
    // polls for up to about ten seconds.
    TLoggerThread writer(dir_, FixedNow, std::chrono::milliseconds(10));
    TLogger::AddLog("tick");
    const fs::path file = DiaryFile(dir_, "2024-05-01");
    const std::string expected = kBom + Utf16Le(u"[14:03:09] tick\r\n");
    for (int wait = 0; wait < 1000 && ReadBytes(file) != expected; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(LoggerThread, ServesLoggersCreatedWhileItRuns) {
    auto writer = std::make_unique<TLoggerThread>(dir_, FixedNow);
    TLogger extra(dir_, "extra_", FixedNow);
    extra.Log("side");
    // The logger made after the writer started is still written when the writer stops.
    writer.reset();
    EXPECT_EQ(ReadBytes(DiaryFile(dir_, "2024-05-01", "extra_")),
              kBom + Utf16Le(u"[14:03:09] side\r\n"));
}

TEST_F(LoggerThread, AddLogWithoutWriterDoesNothing) {
    TLogger::AddLog("before");
    { TLoggerThread writer(dir_, FixedNow); }
    TLogger::AddLog("after");
    EXPECT_EQ(TLoggerThread::Current(), nullptr);
    // Neither message is written, since no writer existed at either call, and Current is null once
    // the writer is gone.
    EXPECT_FALSE(fs::exists(DiaryFile(dir_, "2024-05-01")));
}

// A thread may be in the middle of AddLog when the launcher stops the logger at exit: the
// stop waits for it, so the message is written and nothing freed is touched. The clock holds
// the logging thread inside AddLog while the stop begins.
TEST_F(LoggerThread, AddLogRacingTheStopIsWrittenAndTouchesNothingFreed) {
    std::mutex gate;
    std::condition_variable changed;
    bool holdLoggers = false, loggerInside = false, released = false;
    auto heldClock = [&] {
        std::unique_lock lock(gate);
        if (holdLoggers) {
            loggerInside = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        return FixedNow();
    };
    // Once holdLoggers is set, the next clock call, made inside the late thread's AddLog, blocks
    // until released is set.
    auto writer = std::make_unique<TLoggerThread>(dir_, heldClock);
    {
        std::lock_guard lock(gate);
        holdLoggers = true;
    }
    std::thread late([] { TLogger::AddLog("late message"); });
    {
        std::unique_lock lock(gate);
        // The wait is bounded at 30 seconds, so a hang fails the test instead of stalling it.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return loggerInside; }));
    }
    // The stop runs on its own thread because it is expected to block until the held AddLog
    // returns.
    auto stopped = std::async(std::launch::async, [&] { writer.reset(); });
    // Room for a stop that does not wait to run to its end; one that waits stays put.
    stopped.wait_for(std::chrono::seconds(1));
    {
        std::lock_guard lock(gate);
        released = true;
    }
    changed.notify_all();
    late.join();
    stopped.get();
    // Exactly one line, the late message, reaches the file.
    EXPECT_EQ(DiaryLines(DiaryFile(dir_, "2024-05-01")),
              std::vector<std::string>{"[14:03:09] late message"});
    TLogger::AddLog("after the stop");  // a safe no-op
    EXPECT_EQ(TLoggerThread::Current(), nullptr);
}

TEST_F(LoggerThread, SecondWriterIsRefused) {
    TLoggerThread writer(dir_, FixedNow);
    // The refused second writer leaves the first one as Current.
    EXPECT_THROW(TLoggerThread(dir_ / "other", FixedNow), std::logic_error);
    EXPECT_EQ(TLoggerThread::Current(), &writer);
}

// Uses the real clock and the folder beside the test executable, so only the last line is checked
// and the file is removed afterwards.
TEST(StartLogger, WritesBesideTheExecutable) {
    const fs::path folder = platform::ExecutableDir() / "Log";
    EXPECT_EQ(TLoggerThread::DefaultFolder(), folder);
    torvane::StartLogger();
    torvane::StartLogger();
    const fs::path file = TLoggerThread::Current()->Default().LogFile();
    TLogger::AddLog("hello", torvane::llWarning);
    torvane::StopLogger();
    torvane::StopLogger();
    EXPECT_EQ(file.parent_path(), folder);
    const auto lines = DiaryLines(file);
    ASSERT_FALSE(lines.empty());
    // substr(10) skips the ten characters of the bracketed time.
    EXPECT_EQ(lines.back().substr(10), "(警告) hello");
    fs::remove(file);
}

}  // namespace
