/*
 * Tests TWireShortString, a fixed-capacity string with a length field. Assign cuts text at the
 * capacity and zero-fills the unused characters. Text never reads past the capacity, even when
 * Length says more.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/account/WireShortString.h"

namespace torvane {
namespace {

TEST(TWireShortString, CutsLongTextsToItsCapacity) {
    const struct {
        std::string_view text, stored;
    } cases[] = {{"", ""}, {"abcd", "abcd"}, {"abcdefgh", "abcdefgh"}, {"abcdefghij", "abcdefgh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TWireShortString<8> field;
        // The 'x' prefill shows that Assign zeroes every character after the stored text.
        std::memset(field.Chars, 'x', sizeof field.Chars);
        field.Assign(c.text);
        EXPECT_EQ(field.Length, c.stored.size());
        EXPECT_EQ(field.Text(), c.stored);
        EXPECT_EQ(std::string_view(field.Chars + c.stored.size(), 8 - c.stored.size()),
                  std::string(8 - c.stored.size(), '\0'));
    }
}

TEST(TWireShortString, ReadsALengthBeyondItsCapacityAsTheCapacity) {
    TWireShortString<4> field;
    field.Assign("abcd");
    // A length beyond the capacity, as a received record could carry, must be read as the
    // capacity.
    field.Length = 255;
    EXPECT_EQ(field.Text(), "abcd");
}

}  // namespace
}  // namespace torvane
