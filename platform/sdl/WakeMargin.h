#pragma once

#include <array>
#include <chrono>
#include <cstddef>

// How much earlier than due a sleep must be asked to end so that the sleeper runs again in time:
// a wake-up may come up to Allowance late and still fall in the due millisecond, so only the
// part of recent wake-ups beyond that needs a margin. All but the latest Outliers of the last
// Kept wake-ups are covered. An idle machine wakes well within the allowance and needs none; a
// busy one wakes later, and the margin follows it.
class TWakeMargin {
public:
    // What the millisecond absorbs, leaving time to read the events before the tick reads the
    // clock; and the most the margin grows to, so that a machine that wakes its sleepers very
    // late does not make the game spin most of the time.
    static constexpr std::chrono::nanoseconds Allowance{700'000}, Most{1'000'000};
    static constexpr std::size_t Kept = 100, Outliers = 1;

    // How late a sleep ended after the time it was asked to end at.
    void Add(std::chrono::nanoseconds lateness);
    std::chrono::nanoseconds Margin() const { return margin_; }

private:
    std::array<std::chrono::nanoseconds, Kept> recent_{};
    std::size_t count_ = 0, next_ = 0;
    std::chrono::nanoseconds margin_{0};
};
