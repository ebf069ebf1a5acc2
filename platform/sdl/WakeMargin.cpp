#include "platform/sdl/WakeMargin.h"

#include <algorithm>

void TWakeMargin::Add(std::chrono::nanoseconds lateness)
{
    recent_[next_] = lateness;
    next_ = (next_ + 1) % Kept;
    count_ = std::min(count_ + 1, Kept);
    // Until the first Kept are in, the outliers' share of those there are.
    std::array<std::chrono::nanoseconds, Kept> sorted = recent_;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
    const std::size_t skip = Outliers * count_ / Kept;
    const auto at = end - 1 - static_cast<std::ptrdiff_t>(skip);
    std::nth_element(sorted.begin(), at, end);
    margin_ = std::clamp(*at - Allowance, std::chrono::nanoseconds(0), Most);
}
