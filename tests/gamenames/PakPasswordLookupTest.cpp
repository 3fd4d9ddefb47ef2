// PAK passwords of "pak.txt" are found under the names clients use, whatever delimiter the
// list and the resource folder are written with, through the prefix the launcher builds from
// its resource folder.
#include <gtest/gtest.h>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/WzlMerge.h"

namespace torvane {
namespace {

TEST(PakPasswordLookup, AnyDelimiterWithOrWithoutATrailingOne) {
    const char* resourceDirs[] = {"Data", "Data\\", "Data/", "data"};
    const char* lines[] = {"D:\\mir\\Data\\Hum.pak|pw", "D:/mir/Data/Hum.pak|pw"};
    for (const char* resourceDir : resourceDirs) {
        for (const char* line : lines) {
            FreePakPasswordTable();
            LoadPakPasswordList({line}, WithFolderDelimiter(resourceDir));
            EXPECT_EQ(PakPassword("Data\\Hum.pak"), "pw") << resourceDir << " " << line;
            EXPECT_EQ(PakPassword("data/HUM.pak"), "pw") << resourceDir << " " << line;
        }
    }
    FreePakPasswordTable();
}

}  // namespace
}  // namespace torvane
