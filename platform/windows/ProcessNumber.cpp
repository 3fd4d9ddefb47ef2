/*
 * Returns the calling process's id as Windows numbers it.
 */
#include "platform/ProcessNumber.h"

#include <windows.h>

namespace platform {

std::uint32_t ProcessNumber() {
    return GetCurrentProcessId();
}

}  // namespace platform
