/*
 * Checks that platform::ProcessNumber gives a forked child a different value from its parent.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProcessNumber.h"

namespace {

TEST(ProcessNumber, DiffersInAnotherRunningProcess) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    // The child sends its number through the pipe and leaves with _exit, which skips the exit
    // handlers of the forked copy of the test program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::uint32_t number = platform::ProcessNumber();
        (void)!write(channel[1], &number, sizeof number);
        _exit(0);
    }
    std::uint32_t childNumber = 0;
    // The read blocks until the child has written, so the comparison uses the child's real value.
    ASSERT_EQ(read(channel[0], &childNumber, sizeof childNumber), ssize_t(sizeof childNumber));
    waitpid(child, nullptr, 0);
    close(channel[0]);
    close(channel[1]);
    EXPECT_NE(childNumber, platform::ProcessNumber());
}

}  // namespace
