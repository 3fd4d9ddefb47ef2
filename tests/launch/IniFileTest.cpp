/*
 * Checks TIniFile::Parse on repeats. The first value of a key wins and later copies are dropped
 * from Text(). Section names and ASCII keys match regardless of case, and a repeated section's new
 * keys join the first one. Non-ASCII keys compare byte for byte.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "launcher/core/launch/IniFile.h"

namespace torvane {
namespace {

TEST(IniFileTest, TheFirstOfRepeatedKeysWins) {
    const struct {
        const char* what;
        std::string text;
        std::string section, key;
        std::optional<std::string> value;
        std::string rewritten;  // Text() of what was kept
    } cases[] = {
        {"same key twice", "[a]\nk=1\nk=2\n", "a", "k", "1", "[a]\nk=1\n"},
        {"key differing in case", "[a]\nKey=1\nkEY=2\n", "a", "key", "1", "[a]\nKey=1\n"},
        {"section repeated", "[a]\nk=1\n[b]\nk=2\n[A]\nk=3\nj=4\n", "a", "k", "1",
         "[a]\nk=1\nj=4\n\n[b]\nk=2\n"},
        {"same key in two sections", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "2",
         "[a]\nk=1\n\n[b]\nk=2\n"},
        {"empty first value", "[a]\nk=\nk=2\n", "a", "k", "", "[a]\nk=\n"},
        {"non-ASCII keys match exactly", "[a]\nÄ=1\nä=2\n", "a", "ä", "2", "[a]\nÄ=1\nä=2\n"},
    };
    // Text() puts a blank line between sections.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TIniFile ini = TIniFile::Parse(c.text);
        EXPECT_EQ(ini.Read(c.section, c.key), c.value);
        EXPECT_EQ(ini.Text(), c.rewritten);
    }
}

}  // namespace
}  // namespace torvane
