/*
 * Collects one duration per tick and reduces them to percentiles and a one-line summary. Summary
 * takes its rate from the wall time given, not from the sum of the ticks.
 */
#include "flights/TickTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::chrono::nanoseconds TTickTimes::Percentile(double p) const
{
    if (times_.empty())
        return {};
    // nth_element reorders its input, so it works on a copy.
    std::vector<std::chrono::nanoseconds> sorted = times_;
    const double n = static_cast<double>(sorted.size());
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * n);
    // Ranks count from 1: p 50 of 5 times gives 2.5, rounded up to 3, index 2. p 0 gives rank 0,
    // raised to 1.
    const auto index = static_cast<std::size_t>(std::clamp(rank, 1.0, n)) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index),
                     sorted.end());
    return sorted[index];
}

std::string TTickTimes::Summary(std::chrono::nanoseconds wallTime) const
{
    using Ms = std::chrono::duration<double, std::milli>;
    const double seconds = std::chrono::duration<double>(wallTime).count();
    // A zero wall time gives rate 0 instead of a division by zero.
    const double rate = seconds > 0 ? static_cast<double>(Count()) / seconds : 0.0;
    char line[160];
    std::snprintf(line, sizeof line,
                  "ticks=%lld seconds=%.3f ticks_per_second=%.0f tick_ms_p50=%.3f "
                  "tick_ms_p99=%.3f",
                  static_cast<long long>(Count()), seconds, rate, Ms(Percentile(50)).count(),
                  Ms(Percentile(99)).count());
    return line;
}
