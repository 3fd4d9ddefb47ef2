/*
 * Checks that NewGuidText gives 32 upper-case hex digits with 4 at index 12, and that 1000 calls
 * give 1000 different texts.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/Guid.h"

namespace {

TEST(Guid, IsThirtyTwoUpperCaseHexDigits) {
    const std::string guid = torvane::NewGuidText();
    ASSERT_EQ(guid.size(), 32u);
    EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << guid;
    EXPECT_EQ(guid[12], '4') << guid;  // version 4
}

TEST(Guid, EachIsFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(torvane::NewGuidText());
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
