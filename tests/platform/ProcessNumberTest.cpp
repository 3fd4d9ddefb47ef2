/*
 * Checks that platform::ProcessNumber is nonzero and gives the same value on repeated calls within
 * one process.
 */
#include <gtest/gtest.h>

#include "platform/ProcessNumber.h"

namespace {

TEST(ProcessNumber, IsStableWithinAProcess) {
    EXPECT_NE(platform::ProcessNumber(), 0u);
    EXPECT_EQ(platform::ProcessNumber(), platform::ProcessNumber());
}

}  // namespace
