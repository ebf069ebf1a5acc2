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

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

TSystemClock::TSystemClock() : origin_(MonotonicNs())
{
    // Sleeps of this thread end when asked, not up to 50 us later where the kernel finds it
    // convenient: the margin then only has to cover the wake-up itself.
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
        const std::chrono::nanoseconds early = start - margin_.Margin();
        if (elapsed >= early)
            break;
        if (window.WaitEventFor(early - elapsed))
            return;
        margin_.Add(Elapsed() - early);
    }
    // The last stretch, at most the margin: a sleep could not be trusted to end on time, and the
    // window's events wait until the tick is over.
    const std::int64_t start = StartOf(due, Elapsed()).count() + origin_;
    while (MonotonicNs() < start)
        Pause();
}
