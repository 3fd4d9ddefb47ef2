// Public. Calendar time in the system's time zone. Safe from any thread.
#pragma once

#include <ctime>

namespace platform {

std::tm LocalCalendarTime(std::time_t time);

}  // namespace platform
