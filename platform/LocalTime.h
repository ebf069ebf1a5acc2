#pragma once

#include <ctime>

// The calendar time of the user's time zone for a moment, thread-safe (localtime_r on Linux,
// localtime_s on Windows).
std::tm LocalTime(std::time_t moment);
