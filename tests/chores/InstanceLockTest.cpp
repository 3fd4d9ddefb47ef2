/*
 * Checks that an instance lock for a name and folder admits one holder at a time. A second holder
 * is refused with HeldElsewhere and empty problem text, while a different name is free. Once the
 * first holder is destroyed, the same waiting object acquires the lock on its next try.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/chores/InstanceLock.h"
#include "tests/chores/TempFolder.h"

namespace platform {
namespace {

using Outcome = InstanceLock::Outcome;

// Names hold what titles hold: blanks, Chinese, and the separators of either system.
TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    torvane::test::TempFolder folder;
    for (const char* name : {"_Q7_LOGIN_热血传奇 怀旧版", "_Q7_LOGIN_a/b\\c%d"}) {
        auto first = std::make_unique<InstanceLock>(name, folder.path());
        ASSERT_EQ(first->Acquire(), Outcome::Acquired) << first->Problem();
        InstanceLock second(name, folder.path());
        EXPECT_EQ(second.Acquire(), Outcome::HeldElsewhere) << name;
        EXPECT_TRUE(second.Problem().empty());
        InstanceLock other(std::string(name) + "2", folder.path());
        EXPECT_EQ(other.Acquire(), Outcome::Acquired) << "another title runs side by side";
        first.reset();
        EXPECT_EQ(second.Acquire(), Outcome::Acquired) << name;
    }
}

}  // namespace
}  // namespace platform
