/*
 * Tests ParseProtectedTextCatalogue on catalogues of "kName = text" lines. A valid sample covers
 * comment and blank lines, a leading UTF-8 byte-order mark, CR LF endings, trimming of unquoted
 * text, escapes inside quotes and the recorded line numbers. A set of bad lines must each be
 * refused with a TCatalogueError that names its line.
 */
#include <gtest/gtest.h>

#include "launcher/core/ProtectedTextCatalogue.h"

namespace torvane {
namespace {

TEST(ProtectedTextCatalogueTest, ReadsAValidCatalogue) {
    const std::string_view content =
        "\xEF\xBB\xBF# comment\r\n"
        "\n"
        "kPlain =   text with  inner blanks  \r\n"
        "  # indented comment\n"
        "kQuoted = \" keeps blanks \\\"quoted\\\" \\\\ \\n\\t\"\n"
        "kEmpty =\n"
        "kChinese = 热血传奇";
    const auto entries = ParseProtectedTextCatalogue(content);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Name, "kPlain");
    // Unquoted text loses its leading and trailing blanks and the CR, but keeps inner runs of
    // blanks.
    EXPECT_EQ(entries[0].Text, "text with  inner blanks");
    EXPECT_EQ(entries[0].Line, 3);
    EXPECT_EQ(entries[1].Text, " keeps blanks \"quoted\" \\ \n\t");
    EXPECT_EQ(entries[2].Text, "");
    EXPECT_EQ(entries[3].Text, "热血传奇");
    EXPECT_EQ(entries[3].Line, 7);
}

TEST(ProtectedTextCatalogueTest, MalformedLinesAreRefusedWithTheirLine) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"kA = a\nno equals sign\n", "line 2: expected kName = text"},
        {"1abc = a\n", "line 1: \"1abc\" is not a valid name"},
        {"k-a = a\n", "line 1: \"k-a\" is not a valid name"},
        {" = a\n", "line 1: \"\" is not a valid name"},
        {"kA = a\nkA = b\n", "line 2: kA is given twice"},
        {"kA = \"open\n", "line 1: a quoted text must end with \""},
        {"kA = \"a\"b\"\n", "line 1: write \\\" for a quote"},
        {"kA = \"bad \\q\"\n", "line 1: unknown escape \\q"},
        {"kA = \"lone \\\"\n", "line 1: a quoted text ends in a lone backslash"},
    };
    for (const auto& [content, error] : cases) {
        try {
            ParseProtectedTextCatalogue(content);
            ADD_FAILURE() << "accepted " << content;
        } catch (const TCatalogueError& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos)
                << content << " -> " << e.what();
        }
    }
}

}  // namespace
}  // namespace torvane
