/*
 * Checks the pure helpers of the resource service: how a part name splits into library and part
 * number, where a part or file lies on the resource site, which worker of a pool takes a request,
 * and how long a failed download waits before it retries. Each test walks a table of cases and
 * tags every failure with that case's input, so a single failing row is easy to find.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "launcher/microclient/MiniResPartNames.h"
#include "launcher/microclient/PickIdleWorker.h"
#include "launcher/microclient/RetryDelay.h"

namespace torvane {
namespace {

// The digits after the library extension give the part number, and the extension matches in any
// letter case; the library comes back with a lower-case extension. A name with no digits, or with
// a non-digit after the extension, still parses, with part -1. A ".dx" name maps to the ".data"
// library, and any other extension gives no result.
TEST(MiniResPartNames, PartNamesGiveLibraryAndPart) {
    struct Case {
        const char* name;
        const char* library;  // nullptr: not a part name
        int part;
    } cases[] = {
        {"Data\\X.wzl3", "Data\\X.wzl", 3},
        {"Data\\X.WZL12", "Data\\X.wzl", 12},
        {"Data\\Items.data0", "Data\\Items.data", 0},
        {"Data\\Magic.pak7", "Data\\Magic.pak", 7},
        {"Data\\X.wzl", "Data\\X.wzl", -1},
        {"Data\\X.wzlx", "Data\\X.wzl", -1},
        {"Data\\X.dx5", "Data\\X.data", -1},
        {"Data\\X.map", nullptr, 0},
        {"Data\\X", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = ParsePartName(c.name);
        // A null library marks a name that must not parse at all, so the part field is not checked
        // for it.
        if (!c.library) {
            EXPECT_FALSE(parsed) << c.name;
            continue;
        }
        // ASSERT ends this test when the result is missing, so the dereferences below never run on
        // an empty value.
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->Library, c.library) << c.name;
        EXPECT_EQ(parsed->Part, c.part) << c.name;
    }
}

// A library part lies in a folder named after the library's stem: "Data\\X.wzl3" goes to
// "Data/X/X.wzl3". A plain file keeps its own path, with backslashes turned into slashes. The flag
// chooses between the two cases.
TEST(MiniResPartNames, DownloadPaths) {
    EXPECT_EQ(DownloadPath("Data\\X.wzl3", true), "Data/X/X.wzl3");
    EXPECT_EQ(DownloadPath("Hum.data12", true), "Hum/Hum.data12");
    EXPECT_EQ(DownloadPath("Map\\0.map.z", false), "Map/0.map.z");
}

// Sites store files under the names the game uses, in the code page's bytes (GBK here).
TEST(MiniResPartNames, SitePathsCarryTheCodePageBytes) {
    // The non-ASCII name bytes are converted to the code page and percent-escaped in upper-case
    // hex, as are space, '%', '?' and '#', so "0 a" becomes "0%20a".
    EXPECT_EQ(DownloadSitePath("\xE5\x9C\xB0\xE5\x9B\xBE\\0 a.map.z", false),
              "%B5%D8%CD%BC/0%20a.map.z");
    EXPECT_EQ(DownloadSitePath("Data\\\xE5\x9C\xB0.wzl3", true), "Data/%B5%D8/%B5%D8.wzl3");
    EXPECT_EQ(DownloadSitePath("Map\\%?#.map.z", false), "Map/%25%3F%23.map.z");
}

// Stands in for a download worker; PickIdleWorker can only use IsIdle and the m_boImportant flag
// here.
struct FakeWorker {
    bool idle;
    bool m_boImportant;
    bool IsIdle() const { return idle; }
};

// A normal request takes the first idle normal worker and never an urgent one. An urgent request
// takes the last idle worker of the whole pool: "...|.x" gives 3, "...|xx" falls back to normal
// worker 2, and "x.x|xx" gives 1.
TEST(MiniResFindIdleWorker, NormalRequestsUseNormalWorkersAndUrgentOnesAny) {
    // Pool: 3 normal workers, then 2 urgent ones; '.' idle, 'x' busy.
    struct Case {
        const char* pool;
        bool important;
        int expected;  // index, or -1
    } cases[] = {
        {"...|..", false, 0}, {"x..|..", false, 1}, {"xxx|..", false, -1}, {"...|..", true, 4},
        {"...|.x", true, 3},  {"...|xx", true, 2},  {"xxx|xx", true, -1},  {"x.x|xx", true, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<FakeWorker>> pool;
        bool urgent = false;
        // Each character before the bar builds a normal worker and each one after it an urgent
        // worker; the bar itself adds none.
        for (const char* p = c.pool; *p; ++p) {
            if (*p == '|')
                urgent = true;
            else
                pool.push_back(std::make_unique<FakeWorker>(FakeWorker{*p == '.', urgent}));
        }
        FakeWorker* picked = PickIdleWorker(pool, c.important);
        int index = -1;
        // The picked pointer is mapped back to its index; a null result leaves -1.
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (pool[i].get() == picked) index = static_cast<int>(i);
        EXPECT_EQ(index, c.expected) << c.pool << (c.important ? " urgent" : " normal");
    }
}

// The delay is 100 ms doubled for each earlier failure and capped at 5000. So 6 failures give 100
// * 2^5 = 3200, and 7 would give 6400 but are cut to 5000. The rows for 40 and 65535 check that
// large counts still give the cap.
TEST(MiniResRetry, DelayDoublesFrom100MsUpTo5s) {
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        {1, 100}, {2, 200}, {3, 400}, {6, 3200}, {7, 5000}, {40, 5000}, {65535, 5000}};
    for (const auto& [fails, delay] : cases)
        EXPECT_EQ(RetryDelayMs(fails), delay) << fails;
}

}  // namespace
}  // namespace torvane
