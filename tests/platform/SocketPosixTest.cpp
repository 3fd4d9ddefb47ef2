/*
 * Checks that platform::WindowsSocketsCode turns POSIX errno values into Windows Sockets error
 * numbers.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/Socket.h"

namespace {

TEST(SocketErrors, ErrnoValuesGiveTheirWindowsSocketsCodes) {
    // ENOTSOCK and EBADF are expected to give the same code; EHOSTUNREACH is expected to give
    // 10000 plus its own errno value.
    const struct {
        int errnoValue;
        int windowsCode;
    } cases[] = {
        {ENOTSOCK, 10038},
        {EBADF, 10038},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {EHOSTUNREACH, 10000 + EHOSTUNREACH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(platform::WindowsSocketsCode(c.errnoValue), c.windowsCode);
    }
}

}  // namespace
