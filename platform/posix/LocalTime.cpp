/*
 * Turns a time_t into local calendar fields with the reentrant localtime_r.
 */
#include "platform/LocalTime.h"

namespace platform {

std::tm LocalCalendarTime(std::time_t time) {
    // Zero-initialized, so a failed conversion returns all-zero fields.
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

}  // namespace platform
