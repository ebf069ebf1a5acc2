#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The times a run of ticks took, for the figure a timed flight ends with.
class TTickTimes {
public:
    void Add(std::chrono::nanoseconds tickTime) { times_.push_back(tickTime); }
    std::int64_t Count() const { return static_cast<std::int64_t>(times_.size()); }

    // The nearest-rank percentile (p from 0 to 100): the least time that at least p per cent of
    // the ticks did not exceed; 0 without ticks.
    std::chrono::nanoseconds Percentile(double p) const;

    // One line: ticks, the seconds they took from the first tick's start to the last one's end,
    // ticks per second, and the 50th and 99th percentile tick time in milliseconds.
    std::string Summary(std::chrono::nanoseconds wallTime) const;

private:
    std::vector<std::chrono::nanoseconds> times_;
};
