/*
 * Converts a time_t to local calendar time in a tm the caller owns, through the Microsoft form of
 * localtime_s.
 */
#include "platform/LocalTime.h"

namespace platform {

std::tm LocalCalendarTime(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

}  // namespace platform
