// The real clock's rest between ticks: it asks the window to wait until the due millisecond
// begins, comes back at once for an event, and never returns before that moment. The assertions are
// about where the waits end, not how fast.
#include "platform/WindowBackend.h"
#include "platform/sdl/SystemClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {
// A window whose event waits are plain sleeps (or end at once with an event).
class TSleepingWindow final : public TWindowBackend {
public:
    bool EventWaits = false;
    std::vector<std::chrono::nanoseconds> Waits;
    // When each wait began, on the clock that asked for it (when known).
    const TSystemClock* Clock = nullptr;
    std::vector<std::chrono::nanoseconds> Begins;
    // How much longer than asked each sleep lasts, as on a machine that wakes its sleepers late.
    std::chrono::nanoseconds Late{0};

    TPixelFormat DesktopFormat() const override { return TPixelFormat::Rgb888(); }
    void CreateWindow(const TWindowSettings&) override {}
    void ShowWindow() override {}
    void HideWindow() override {}
    void DestroyWindow() override {}
    bool WindowCreated() const override { return true; }
    bool PollEvent(TWindowEvent&) override { return false; }
    void WaitEvent() override {}
    bool WaitEventFor(std::chrono::nanoseconds time) override
    {
        if (Clock)
            Begins.push_back(Clock->Elapsed());
        Waits.push_back(time);
        if (EventWaits)
            return true;
        std::this_thread::sleep_for(time + Late);
        return false;
    }
    bool IsForeground() const override { return true; }
    bool Present(const TPixelView&) override { return true; }
    void ShowError(std::string_view, std::string_view) override {}
};
} // namespace

TEST(SystemClock, TheDueMillisecondStartsWhereItsCountBegins)
{
    using std::chrono::nanoseconds;
    constexpr std::int64_t ms = 1'000'000;
    constexpr std::int64_t wrap = std::int64_t{1} << 32; // ms, where the count starts again
    struct Case {
        std::uint32_t Due;
        std::int64_t Elapsed, Start;
    };
    const Case cases[] = {
        {5, 3 * ms + 200'000, 5 * ms}, // not now + 2 ms: the start of millisecond 5
        {5, 4 * ms + 999'999, 5 * ms}, // a nanosecond before it
        {5, 5 * ms, 5 * ms},           // reached: the present millisecond's start
        {5, 5 * ms + 700'000, 5 * ms}, // reached a while ago
        {3, 5 * ms + 700'000, 5 * ms}, // passed
        {1, (wrap - 1) * ms + 400'000, (wrap + 1) * ms},       // after the count wraps around
        {0xFFFFFFFFu, wrap * ms + 3 * ms, wrap * ms + 3 * ms}, // passed, before the wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSystemClock::StartOf(c.Due, nanoseconds(c.Elapsed)), nanoseconds(c.Start))
            << "due " << c.Due << " at " << c.Elapsed << " ns";
}

TEST(SystemClock, RestsUntilExactlyTheStartOfTheDueMillisecond)
{
    using std::chrono::nanoseconds;
    TSystemClock clock;
    TSleepingWindow window;
    window.Clock = &clock;
    for (int left : {1, 3, 5, 2, 4}) {
        window.Waits.clear();
        window.Begins.clear();
        const std::uint32_t due = clock.Milliseconds() + static_cast<std::uint32_t>(left);
        const nanoseconds before = clock.Elapsed();
        const nanoseconds start = TSystemClock::StartOf(due, before);
        clock.WaitUntil(due, window);
        const nanoseconds after = clock.Elapsed();
        // Never before the due millisecond begins.
        EXPECT_GE(after, start) << left << " ms";
        EXPECT_GE(static_cast<std::int32_t>(clock.Milliseconds() - due), 0) << left << " ms";
        // The first wait was asked to end exactly at that start (not now + whole milliseconds):
        // computed from a reading of the clock taken between `before` and the wait's own begin.
        ASSERT_FALSE(window.Waits.empty()) << left << " ms";
        const nanoseconds end = window.Begins[0] + window.Waits[0];
        EXPECT_GE(end, start) << left << " ms";
        EXPECT_LE(end, start + (window.Begins[0] - before)) << left << " ms";
        for (std::size_t i = 0; i < window.Waits.size(); ++i)
            EXPECT_LE(window.Begins[i] + window.Waits[i], start + (window.Begins[i] - before))
                << left << " ms, wait " << i;
    }
}

TEST(SystemClock, AnEventEndsTheRestAndADueTimeAlreadyPassedAsksForNoWait)
{
    TSystemClock clock;
    TSleepingWindow window;
    window.EventWaits = true;
    const std::uint32_t now = clock.Milliseconds();
    clock.WaitUntil(now + 1000, window);
    EXPECT_EQ(window.Waits.size(), 1u);
    EXPECT_LT(clock.Milliseconds() - now, 1000u);

    window.Waits.clear();
    clock.WaitUntil(now, window);
    clock.WaitUntil(now - 5, window);
    EXPECT_TRUE(window.Waits.empty());
}
