/*
 * Returns the process id from getpid as an unsigned 32-bit number.
 */
#include "platform/ProcessNumber.h"

#include <unistd.h>

namespace platform {

std::uint32_t ProcessNumber() {
    return static_cast<std::uint32_t>(getpid());
}

}  // namespace platform
