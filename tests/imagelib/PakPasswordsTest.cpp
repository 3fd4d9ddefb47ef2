/*
 * Checks the PAK password table. LoadPakPasswordList reads lines of name|password into a shared
 * table, AddPakPassword sets one entry, PakPassword looks a name up without regard to case, and
 * FreePakPasswordTable empties the table. Each list case loads its lists in order and frees the
 * table afterwards, so entries never carry over to the next case. A first line of CSENCRYPTION
 * marks the following lines as encoded with EncodeMsgText, and a prefix cuts absolute paths at
 * that folder.
 */
#include <gtest/gtest.h>

#include "launcher/account/EDcode.h"
#include "launcher/imagelib/WzlMerge.h"

namespace torvane {
namespace {

struct TListCase {
    const char* name;
    std::vector<std::vector<std::string>> lists;  // loaded in order
    std::string prefix;
    std::vector<std::pair<std::string, std::string>> expected;  // name -> password ("" = absent)
};

class PakPasswordListTest : public testing::TestWithParam<TListCase> {
protected:
    void TearDown() override { FreePakPasswordTable(); }
};

TEST_P(PakPasswordListTest, FillsTheTable) {
    // Later lists go into the same table, so a repeated name takes the newer password.
    for (const auto& list : GetParam().lists) LoadPakPasswordList(list, GetParam().prefix);
    for (const auto& [name, password] : GetParam().expected)
        EXPECT_EQ(PakPassword(name), password) << name;
}

std::string Encoded(const std::string& line) {
    return EncodeMsgText(line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PakPasswordListTest,
    testing::Values(TListCase{"EncodedMarkAlone", {{"CSENCRYPTION"}}, "", {{"CSENCRYPTION", ""}}},
                    TListCase{"PlainFirstLineIsAnEntry",
                              {{"Data\\a.pak|one", "Data\\b.pak|two"}},
                              "",
                              {{"DATA\\A.PAK", "one"}, {"data\\b.pak", "two"}}},
                    TListCase{"ThirdPieceIgnored", {{"x.pak|pw|extra"}}, "", {{"X.PAK", "pw"}}},
                    TListCase{"CommentsAndEmptyLinesSkipped",
                              {{";y.pak|no", "", "z.pak|yes"}},
                              "",
                              {{";Y.PAK", ""}, {"Z.PAK", "yes"}}},
                    TListCase{"AbsolutePathCutAtResourceFolder",
                              {{"C:\\Games\\Resource\\Data\\m.pak|pw"}},
                              "Resource\\",
                              {{"RESOURCE\\DATA\\M.PAK", "pw"}}},
                    TListCase{
                        "LaterListWins", {{"n.pak|old"}, {"N.PAK|new"}}, "", {{"n.pak", "new"}}},
                    TListCase{"EncodedLinesAreDecoded",
                              {{"CSENCRYPTION", Encoded("Data\\e.pak|secret")}},
                              "",
                              {{"DATA\\E.PAK", "secret"}}},
                    TListCase{"EncodedLineOutsideTheCodePageSkippedAlone",
                              {{"CSENCRYPTION", Encoded("a.pak|1"), Encoded("\x81\x7f.pak|2"),
                                Encoded("c.pak|3")}},
                              "",
                              {{"A.PAK", "1"}, {"C.PAK", "3"}}},
                    TListCase{"EmptyListAddsNothing", {{}}, "", {{"", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PakPasswordTest, AddReplacesCaseInsensitively) {
    AddPakPassword("Data\\q.pak", "1");
    // The second add differs only in case, so it replaces the first entry.
    AddPakPassword("DATA\\Q.PAK", "2");
    EXPECT_EQ(PakPassword("data\\q.pak"), "2");
    // This test is not in the fixture, so it frees the table itself; after freeing, the lookup
    // gives the empty password.
    FreePakPasswordTable();
    EXPECT_EQ(PakPassword("data\\q.pak"), "");
}

}  // namespace
}  // namespace torvane
