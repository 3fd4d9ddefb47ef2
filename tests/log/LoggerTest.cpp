/*
 * Tests TLogger: Log only queues entries and Flush writes them into one file per day, named with
 * the prefix, date and process number. Each file opens with a UTF-16LE byte-order mark and each
 * entry ends in CRLF. Also covered are level tags, invalid UTF-8, reopening, a day change, a file
 * locked by another writer and a folder that cannot be made.
 */
#include <fstream>

#include "LogTestSupport.h"
#include "launcher/log/Log.h"
#include "platform/LockedAppendFile.h"
#include "platform/ProcessNumber.h"

namespace {

namespace fs = std::filesystem;
using namespace logtest;
using torvane::TLogger;
using torvane::TLogLevel;

using LoggerFile = LogFolder;

TEST_F(LoggerFile, FirstMessageCreatesTheDayFileWithByteOrderMark) {
    // Nested folders that do not exist yet are created by the flush.
    const fs::path folder = dir_ / "Log" / "nested";
    TLogger logger(folder, "", FixedNow);
    logger.Log("abc", torvane::llError);
    const fs::path file = DiaryFile(folder, "2024-05-01");
    EXPECT_EQ(logger.LogFile(), file);
    EXPECT_FALSE(fs::exists(file)) << "queueing must not touch the disk";
    logger.Flush();
    EXPECT_EQ(ReadBytes(file), kBom + Utf16Le(u"[14:03:09](错误) abc\r\n"));
}

struct LevelLine {
    TLogLevel level;
    std::u16string line;
};

// A level value outside the named ones, here 9, gets neither time nor tag.
const LevelLine kLevelLines[] = {
    {torvane::llMessage, u"[14:03:09] abc\r\n"},
    {torvane::llFatal, u"[14:03:09](致命) abc\r\n"},
    {torvane::llError, u"[14:03:09](错误) abc\r\n"},
    {torvane::llWarning, u"[14:03:09](警告) abc\r\n"},
    {torvane::llDebug, u"[14:03:09](调试) abc\r\n"},
    {static_cast<TLogLevel>(9), u"abc\r\n"},
};

TEST_F(LoggerFile, EachLevelHasItsPrefix) {
    TLogger logger(dir_, "", FixedNow);
    std::u16string expected;
    for (const LevelLine& levelLine : kLevelLines) {
        logger.Log("abc", levelLine.level);
        expected += levelLine.line;
    }
    // Turning the prefix off drops the time as well as the tag.
    logger.SetWritePrefix(false);
    logger.Log("plain", torvane::llError);
    expected += u"plain\r\n";
    logger.Flush();
    EXPECT_EQ(ReadBytes(DiaryFile(dir_, "2024-05-01")), kBom + Utf16Le(expected));
}

TEST_F(LoggerFile, TextIsWrittenAsUtf16WithInvalidBytesReplaced) {
    TLogger logger(dir_, "", FixedNow);
    logger.SetWritePrefix(false);
    // The four-byte sequence becomes one surrogate pair, and the lone 0xFF byte becomes U+FFFD.
    logger.Log("\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 \xFF!");
    logger.Flush();
    EXPECT_EQ(ReadBytes(DiaryFile(dir_, "2024-05-01")),
              kBom + Utf16Le(u"中文 \U0001F600 \uFFFD!\r\n"));
}

TEST_F(LoggerFile, PrefixGoesBeforeTheDate) {
    TLogger logger(dir_, "extra_", FixedNow);
    logger.Log("x");
    logger.Flush();
    EXPECT_TRUE(fs::exists(DiaryFile(dir_, "2024-05-01", "extra_")));
}

TEST_F(LoggerFile, RestartedLoggerAppendsWithoutSecondByteOrderMark) {
    {
        TLogger first(dir_, "", FixedNow);
        first.Log("one");
    }  // written on destruction
    // The second logger appends to the existing file and writes no second byte-order mark.
    TLogger second(dir_, "", FixedNow);
    second.Log("two");
    second.Flush();
    EXPECT_EQ(ReadBytes(DiaryFile(dir_, "2024-05-01")),
              kBom + Utf16Le(u"[14:03:09] one\r\n[14:03:09] two\r\n"));
}

TEST_F(LoggerFile, NewDayStartsANewFile) {
    TLogger logger(dir_, "", FixedNow);
    logger.Log("late");
    // Each entry goes to the file of its own timestamp, and LogFile follows the newest one.
    gNow = {2024, 5, 2, 0, 0, 1};
    logger.Log("early");
    logger.Flush();
    EXPECT_EQ(ReadBytes(DiaryFile(dir_, "2024-05-01")), kBom + Utf16Le(u"[14:03:09] late\r\n"));
    EXPECT_EQ(ReadBytes(DiaryFile(dir_, "2024-05-02")), kBom + Utf16Le(u"[00:00:01] early\r\n"));
    EXPECT_EQ(logger.LogFile(), DiaryFile(dir_, "2024-05-02"));
}

TEST_F(LoggerFile, FileLockedByAnotherWriterLosesThatFlushOnly) {
    TLogger logger(dir_, "", FixedNow);
    logger.SetWritePrefix(false);
    const fs::path file = DiaryFile(dir_, "2024-05-01");
    platform::LockedAppendFile other;
    ASSERT_TRUE(other.Open(file));
    logger.Log("lost");
    logger.Flush();
    // While the other writer holds the file, the flush drops its entry and writes not even the
    // byte-order mark.
    EXPECT_EQ(ReadBytes(file), "");
    other.Close();
    logger.Log("kept");
    logger.Flush();
    // The dropped entry is not retried: the later flush writes only the byte-order mark and
    // 'kept'.
    EXPECT_EQ(ReadBytes(file), kBom + Utf16Le(u"kept\r\n"));
}

TEST_F(LoggerFile, FolderThatCannotBeMadeLosesEntriesQuietly) {
    std::ofstream(dir_ / "file") << "x";
    // A regular file stands where a folder must go, so logging and flushing must not throw and
    // must leave that file as it was.
    TLogger logger(dir_ / "file" / "Log", "", FixedNow);
    logger.Log("nowhere");
    logger.Flush();
    EXPECT_TRUE(fs::is_regular_file(dir_ / "file"));
}

}  // namespace
