#include "platform/sdl/SystemClock.h"

#include "platform/WindowBackend.h"

#include <chrono>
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

TSystemClock::TSystemClock() : origin_(MonotonicNs()) {}

std::uint32_t TSystemClock::Milliseconds()
{
    // Wraps around after 2^32 ms, as the clock's contract says.
    return static_cast<std::uint32_t>((MonotonicNs() - origin_) / NsPerMs);
}

void TSystemClock::WaitUntil(std::uint32_t due, TWindowBackend& window)
{
    for (;;) {
        const std::int64_t elapsed = MonotonicNs() - origin_;
        const auto left =
            static_cast<std::int32_t>(due - static_cast<std::uint32_t>(elapsed / NsPerMs));
        if (left <= 0)
            return;
        // The start of the due millisecond is known to the nanosecond on our own origin.
        const std::int64_t wake = (elapsed / NsPerMs + left) * NsPerMs;
        if (window.WaitEventFor(std::chrono::nanoseconds(wake - elapsed)))
            return;
    }
}
