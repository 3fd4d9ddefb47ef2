// The stand-in client's options file (one option a line, values with blanks) and the
// refusals of its option reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/gameclient/StandInArguments.h"
#include "tests/chores/TempFolder.h"

namespace torvane::sim {
namespace {

using Words = std::vector<std::string>;

// The file mixes a comment line, a blank line, a tab indent and a CRLF ending. The expected words
// show the reader drops comment and blank lines, trims each line's ends, and splits a line only at
// its first blank. That is why "/srv/my client/" stays one value with its inner blank while
// "--timeout-s 60" becomes two words.
TEST(StandInOptionsFile, OneOptionALineWithBlanksInValues) {
    test::TempFolder folder;
    test::WriteFile(folder / "standin-options.txt",
                    "# comment\n"
                    "\n"
                    "  --reference   /srv/my client/ \r\n"
                    "--wait-for-close\n"
                    "\t--timeout-s 60\n");
    EXPECT_EQ(ReadOptionsFile(folder / "standin-options.txt"),
              (Words{"--reference", "/srv/my client/", "--wait-for-close", "--timeout-s", "60"}));
}

TEST(StandInOptionsFile, MissingFileIsNamed) {
    test::TempFolder folder;
    try {
        ReadOptionsFile(folder / "absent.txt");
        // Reached only when no exception is thrown. Only std::runtime_error is caught, so any
        // other exception type escapes and fails the test too.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("absent.txt"), std::string::npos);
    }
}

// Each script line becomes one request. "image Data\\Hum.wzl 3 urgent" gives Index 3 with
// Important set, and the "file" line makes the second of the two requests.
TEST(StandInArguments, ScriptOptionsBecomeRequests) {
    test::TempFolder folder;
    test::WriteFile(folder / "script.txt", "image Data\\Hum.wzl 3 urgent\nfile Map\\0.map\n");
    const TStandInOptions options = ParseStandInArguments(
        {"--game", "g", "--reference", "r", "--script", (folder / "script.txt").string(),
         "--port", "4000", "--wait-for-close"});
    EXPECT_EQ(options.GameDir, "g");
    EXPECT_EQ(options.Port, 4000);
    EXPECT_TRUE(options.WaitForClose);
    ASSERT_EQ(options.Requests.size(), 2u);
    EXPECT_EQ(options.Requests[0].Index, 3);
    EXPECT_TRUE(options.Requests[0].Important);
}

// Each case must be refused with a message that contains its reason text. A number out of range,
// such as port 70000, gets the same message as a non-number.
TEST(StandInArguments, RefusalsSayWhy) {
    const struct {
        Words arguments;
        std::string reason;
    } cases[] = {
        {{"--game", "g", "--reference", "r", "--colour", "red"}, "unknown option --colour"},
        {{"--game", "g", "--reference", "r", "--script"}, "--script needs a value"},
        {{"--game", "g", "--port", "ten"}, "--port wants a number, not ten"},
        {{"--game", "g", "--port", "70000"}, "--port wants a number, not 70000"},
        {{"--game", "g", "--timeout-s", "99999999999"}, "--timeout-s wants a number"},
        {{"--game", "g", "--all", "Data\\Hum.wzl:3"}, "are required"},
        {{"--game", "g", "--reference", "r", "--all", "Data\\Hum.wzl:3", "--random", "4"},
         "are required"},
        {{"--game", "g", "--reference", "r", "--all", "Data\\Hum.wzl"}, "LIBRARY:COUNT"},
    };
    // ADD_FAILURE, unlike FAIL, does not return from the test, so every case is still tried after
    // one is wrongly accepted.
    for (const auto& c : cases) {
        try {
            ParseStandInArguments(c.arguments);
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace torvane::sim
