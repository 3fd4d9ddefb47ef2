/*
 * Checks the small utilities: GUID text, inclusive random ranges, file writing with folder
 * creation and reading back, the environment lookup order for the app-data folder, and the status
 * table parser and reporter. File tests work inside a TempFolder removed at scope end, and
 * environment tests use ScopedEnvironment to restore each variable afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "forwarding/util/FileIO.h"
#include "forwarding/util/Guid.h"
#include "forwarding/util/Paths.h"
#include "forwarding/util/Random.h"
#include "forwarding/util/StatusTable.h"
#include "tests/forwarding/TempFolder.h"

namespace morvex {
namespace {

TEST(GuidText, Is32LowercaseHexDigitsAndFresh) {
    const std::string a = guidText();
    EXPECT_EQ(a.size(), 32u);
    // Only lowercase hex digits appear.
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, guidText());
}

TEST(RandomBetween, StaysInRangeAndReachesBothEnds) {
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        // Both ends are inclusive: 2000 draws over 3..6 must hit all four values, and a one-value
        // range returns that value.
        const int32_t v = randomBetween(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(randomBetween(7, 7), 7);
}

TEST(MorvexWriteFile, CreatesTheMissingFolderChainThenReplacesOrAppends) {
    TempFolder folder;
    const std::string path = folder.path() + "/one/two/three/file.bin";
    ASSERT_TRUE(writeFile(path, reinterpret_cast<const uint8_t*>("abc"), 3, false).ok);
    // `false` replaces and `true` appends: "abc" then "de" gives "abcde". A later replace with "x"
    // leaves a single byte.
    ASSERT_TRUE(writeFile(path, reinterpret_cast<const uint8_t*>("de"), 2, true).ok);
    const auto content = readWholeFile(path);
    EXPECT_EQ(std::string(content.begin(), content.end()), "abcde");
    ASSERT_TRUE(writeFile(path, reinterpret_cast<const uint8_t*>("x"), 1, false).ok);
    EXPECT_EQ(readWholeFile(path).size(), 1u);
}

TEST(MorvexWriteFile, ReportsAFolderThatCannotBeMade) {
    TempFolder folder;
    // A plain file named "plain" keeps "plain/sub" from being made, and the reason names that
    // first folder.
    const std::string blocker = folder.path() + "/plain";
    ASSERT_TRUE(writeFile(blocker, reinterpret_cast<const uint8_t*>("x"), 1, false).ok);
    const Result r =
        writeFile(blocker + "/sub/file", reinterpret_cast<const uint8_t*>("x"), 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "创建目录\"" + blocker + "/sub\"失败。");
}

TEST(MorvexReadWholeFile, MissingOrEmptyFileGivesNothing) {
    TempFolder folder;
    EXPECT_TRUE(readWholeFile(folder.path() + "/missing").empty());
    // A null pointer with size 0 creates an empty file.
    ASSERT_TRUE(writeFile(folder.path() + "/empty", nullptr, 0, false).ok);
    EXPECT_TRUE(readWholeFile(folder.path() + "/empty").empty());
}

TEST(AppDataFolder, PrefersAppDataThenXdgThenHome) {
    ScopedEnvironment appData("APPDATA", "/a");
    ScopedEnvironment xdg("XDG_DATA_HOME", "/x");
    ScopedEnvironment home("HOME", "/h");
    EXPECT_EQ(appDataFolder(), "/a");
    // An empty APPDATA counts as absent, so XDG_DATA_HOME is used. With that unset, HOME plus
    // "/.local/share" is used.
    appData.set("");
    EXPECT_EQ(appDataFolder(), "/x");
    xdg.unset();
    EXPECT_EQ(appDataFolder(), "/h/.local/share");
}

TEST(StatusTable, ReadsLinesLikeAtoiAndSkipsBrokenOnes) {
    // Lines split on CRLF and fields on '|'. "8|eight" lacks a code and "broken" lacks fields, so
    // both are skipped. " 9|nine| 170x" reads like atoi, so 170. The kept keys are 7, 9 and 10,
    // and a missing key gives code 0 with empty text.
    const StatusTable table("7|seven|150\r\n8|eight\r\n 9|nine| 170x\r\nbroken\r\n10|ten A01|101");
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.lookup(7).code, 150);
    EXPECT_EQ(table.lookup(9).code, 170);
    EXPECT_EQ(table.lookup(9).text, "nine");
    EXPECT_EQ(table.lookup(8).code, 0);
    EXPECT_EQ(table.lookup(8).text, "");
}

TEST(StatusReporter, ReplacesTheFirstLinkPlaceholderAndPassesDetails) {
    StatusReporter reporter;
    std::vector<StatusRecord> seen;
    reporter.install(StatusTable("10|link A01 of A01|101\r\n11|plain|102"),
                     [&](const StatusRecord& r) { seen.push_back(r); });
    // Only the first "A01" becomes the link number: "link 37 of A01".
    reporter.reportLink(10, 37);
    reporter.reportLink(11, 5);
    // Key 12 is not in the table, so the code is 0, but detail and extra still pass through.
    reporter.report(12, "detail", "extra");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "link 37 of A01");
    EXPECT_EQ(seen[1].text, "plain");
    EXPECT_EQ(seen[2].code, 0);
    EXPECT_EQ(seen[2].detail, "detail");
    EXPECT_EQ(seen[2].extra, "extra");
}

}  // namespace
}  // namespace morvex
