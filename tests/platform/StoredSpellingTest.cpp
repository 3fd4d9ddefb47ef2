// How a folder spells the entry a name reaches, on a disk that keeps letter case (Linux) and
// on one that ignores it (Windows).
#include <gtest/gtest.h>

#include "platform/StoredSpelling.h"
#include "tests/platform/TempDirEnvironment.h"

namespace {

namespace fs = std::filesystem;
using torvane::test::TempDirEnvironment;

TEST_F(TempDirEnvironment, AnEntryIsNamedAsTheFolderStoresIt) {
    fs::create_directories(dir_ / "Data");
    EXPECT_EQ(platform::StoredSpelling(dir_, "Data"), fs::path("Data"));
    // Where letter case counts there is no "DATA"; where it does not, it is the folder's "Data".
    const auto other = platform::StoredSpelling(dir_, "DATA");
    if (other) {
        EXPECT_EQ(*other, fs::path("Data"));
    }
    for (const char* absent : {"missing", "D*", "Dat?", "", "传奇"}) {
        EXPECT_FALSE(platform::StoredSpelling(dir_, fs::path(std::string(absent)))) << absent;
    }
    fs::create_directories(dir_ / "传奇");
    EXPECT_EQ(platform::StoredSpelling(dir_, fs::path(std::string("传奇"))), fs::path("传奇"));
}

}  // namespace
