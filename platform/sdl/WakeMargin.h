#pragma once

#include <array>
#include <chrono>
#include <cstddef>

// How much earlier than due a sleep must be asked to end so that the sleeper is running again by
// then: a high share of recent wake-ups came at most this late. The wait's last stretch is then
// finished without sleeping. Waking up takes longer on a busy machine, and the margin follows.
class TWakeMargin {
public:
    // Before anything is measured; and the most it grows to, so that a machine that wakes its
    // sleepers very late does not make the game spin most of the time.
    static constexpr std::chrono::nanoseconds First{100'000}, Most{1'500'000};
    // The margin covers all but this many of the last Kept wake-ups.
    static constexpr std::size_t Kept = 100, Outliers = 5;

    // How late a sleep ended after the time it was asked to end at (never negative).
    void Add(std::chrono::nanoseconds lateness);
    std::chrono::nanoseconds Margin() const { return margin_; }

private:
    std::array<std::chrono::nanoseconds, Kept> recent_{};
    std::size_t count_ = 0, next_ = 0;
    std::chrono::nanoseconds margin_ = First;
};
