/*
 * Counts whole milliseconds since construction and rests on a window's events until a chosen one
 * begins. Every reading subtracts the same origin_, so the boundaries StartOf computes are those
 * where Milliseconds changes.
 */
#include "platform/sdl/SystemClock.h"

#include "platform/TimerPrecision.h"
#include "platform/WindowBackend.h"

#include <algorithm>

namespace {
constexpr std::int64_t NsPerMs = 1'000'000;

// CLOCK_MONOTONIC on Linux, the performance counter on Windows.
std::int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TSystemClock::TSystemClock() : origin_(MonotonicNs())
{
    AskForPreciseSleeps();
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
    // The unsigned difference read as signed survives the wrap: due 5 at ms 4294967293 leaves 8,
    // while due 10 at ms 12 gives -2, raised to 0 below.
    const auto left = static_cast<std::int32_t>(due - static_cast<std::uint32_t>(ms));
    return std::chrono::nanoseconds((ms + std::max(left, 0)) * NsPerMs);
}

void TSystemClock::WaitUntil(std::uint32_t due, TWindowBackend& window)
{
    for (;;) {
        // Read afresh each round, so a wait that ends early without an event is followed by one
        // for the remainder.
        const std::chrono::nanoseconds elapsed = Elapsed();
        const std::chrono::nanoseconds start = StartOf(due, elapsed);
        if (start <= elapsed)
            return;
        if (window.WaitEventFor(start - elapsed))
            return;
    }
}
