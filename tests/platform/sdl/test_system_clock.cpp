// The real clock's rest between ticks: it asks the window to wait exactly until the due
// millisecond begins, comes back at once for an event, and never returns before that moment.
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
        Waits.push_back(time);
        if (EventWaits)
            return true;
        std::this_thread::sleep_for(time);
        return false;
    }
    bool IsForeground() const override { return true; }
    bool Present(const TPixelView&) override { return true; }
    void ShowError(std::string_view, std::string_view) override {}
};
} // namespace

TEST(SystemClock, RestsUntilTheDueMillisecondBeginsAndNotBefore)
{
    TSystemClock clock;
    TSleepingWindow window;
    for (int left : {1, 3, 5}) {
        window.Waits.clear();
        const std::uint32_t due = clock.Milliseconds() + static_cast<std::uint32_t>(left);
        clock.WaitUntil(due, window);
        EXPECT_GE(static_cast<std::int32_t>(clock.Milliseconds() - due), 0) << left << " ms";
        ASSERT_FALSE(window.Waits.empty());
        // The first wait reaches the start of the due millisecond: more than left - 1 ms away,
        // at most left ms. A sleep never ends early, so one wait is normally all it takes.
        EXPECT_GT(window.Waits[0], std::chrono::milliseconds(left - 1)) << left << " ms";
        EXPECT_LE(window.Waits[0], std::chrono::milliseconds(left)) << left << " ms";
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
