#include "platform/sdl/SystemClock.h"

#include "platform/WindowBackend.h"

#include <sys/prctl.h>

#include <algorithm>
#include <ctime>

namespace {
constexpr std::int64_t NsPerMs = 1'000'000;

std::int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

TSystemClock::TSystemClock() : origin_(MonotonicNs())
{
    // Sleeps of this thread end when asked, not up to 50 us later where the kernel finds it
    // convenient: with that slack a wake-up near the end of a millisecond crossed into the next
    // one and pushed the timer's schedule back. (Waking early and spinning through the rest was
    // measured too: more CPU and no more ticks, with or without a busy process beside.)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

std::uint32_t TSystemClock::Milliseconds()
{
    // Wraps around after 2^32 ms, as the clock's contract says.
    return static_cast<std::uint32_t>((MonotonicNs() - origin_) / NsPerMs);
}

std::chrono::nanoseconds TSystemClock::Elapsed() const
{
    return std::chrono::nanoseconds(MonotonicNs() - origin_);
}

std::chrono::nanoseconds TSystemClock::StartOf(std::uint32_t due, std::chrono::nanoseconds elapsed)
{
    const std::int64_t ms = elapsed.count() / NsPerMs;
    const auto left = static_cast<std::int32_t>(due - static_cast<std::uint32_t>(ms));
    return std::chrono::nanoseconds((ms + std::max(left, 0)) * NsPerMs);
}

void TSystemClock::WaitUntil(std::uint32_t due, TWindowBackend& window)
{
    for (;;) {
        const std::chrono::nanoseconds elapsed = Elapsed();
        const std::chrono::nanoseconds start = StartOf(due, elapsed);
        if (start <= elapsed)
            return;
        if (window.WaitEventFor(start - elapsed))
            return;
    }
}
