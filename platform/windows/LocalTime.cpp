/*
 * Breaks a moment into calendar fields in the machine's local time zone.
 */
#include "platform/LocalTime.h"

std::tm LocalTime(std::time_t moment)
{
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}
