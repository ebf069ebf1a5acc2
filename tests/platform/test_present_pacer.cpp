// Which frames reach the screen: at most one per refresh, evenly, the last one never lost.
#include "platform/PresentPacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using std::chrono::milliseconds;
using T = TPresentPacer::TTime;

// Offers a frame every `tick` for a second; the times at which frames were shown.
std::vector<T> OneSecond(TPresentPacer& pacer, T tick)
{
    std::vector<T> shown;
    for (T now{1'000'000'000}; now < T{2'000'000'000}; now += tick)
        if (pacer.Offer(now))
            shown.push_back(now);
    return shown;
}
} // namespace

TEST(PresentPacer, TwoHundredTicksOnSixtyHertzShowSixtyFramesEvenly)
{
    TPresentPacer pacer;
    pacer.SetRefreshRate(60);
    const std::vector<T> shown = OneSecond(pacer, milliseconds(5));
    ASSERT_GE(shown.size(), 59u);
    ASSERT_LE(shown.size(), 61u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i] - shown[i - 1], milliseconds(15)) << i;
        EXPECT_LE(shown[i] - shown[i - 1], milliseconds(20)) << i;
    }
    EXPECT_TRUE(pacer.Pending()) << "the last tick's frame waits for its refresh";
}

TEST(PresentPacer, RefreshRates)
{
    struct Case {
        int Hertz;
        bool EveryFrame;
        std::size_t Min, Max;
        T Tick = milliseconds(5);
    };
    const Case cases[] = {
        {0, false, 59, 61},  // unknown: 60
        {75, false, 74, 76}, // every refresh has a tick in it
        {144, false, 143, 145},
        {200, false, 200, 200}, // every tick
        {240, false, 200, 200},
        {60, true, 200, 200}, // asked for every frame
        // From 200 Hz on nothing waits, even ticks closer together than a refresh.
        {200, false, 1000, 1000, milliseconds(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Hertz) + " Hz, a tick every " +
                     std::to_string(c.Tick.count()) + " ns");
        TPresentPacer pacer;
        pacer.SetRefreshRate(c.Hertz);
        pacer.SetEveryFrame(c.EveryFrame);
        const std::size_t shown = OneSecond(pacer, c.Tick).size();
        EXPECT_GE(shown, c.Min);
        EXPECT_LE(shown, c.Max);
    }
}

TEST(PresentPacer, AWaitingFrameIsShownWhenNoOtherComesInTime)
{
    TPresentPacer pacer;
    pacer.SetRefreshRate(60);
    const T start{milliseconds(1000)};
    EXPECT_TRUE(pacer.Offer(start));
    EXPECT_FALSE(pacer.FlushBefore(start + milliseconds(100))) << "nothing waits";
    EXPECT_FALSE(pacer.Offer(start + milliseconds(15)));
    ASSERT_TRUE(pacer.Pending());
    EXPECT_EQ(pacer.Due(), start + std::chrono::nanoseconds(1'000'000'000 / 60));
    // The next tick 5 ms on replaces it: no need to stop the wait.
    EXPECT_FALSE(pacer.FlushBefore(start + milliseconds(20)));
    // A tick 9 ms after the refresh (more than half of one) would show it too late.
    EXPECT_TRUE(pacer.FlushBefore(start + milliseconds(26)));
    // No tick for a while (the game inactive, a long wait): the wait stops to show it.
    EXPECT_TRUE(pacer.FlushBefore(start + milliseconds(100)));
    pacer.Flushed(pacer.Due());
    EXPECT_FALSE(pacer.Pending());
    EXPECT_FALSE(pacer.Offer(start + milliseconds(20))) << "that refresh had its frame";
    pacer.Drop();
    EXPECT_FALSE(pacer.Pending());
    // After a long stall the grid starts anew at once.
    EXPECT_TRUE(pacer.Offer(start + milliseconds(500)));
    EXPECT_FALSE(pacer.Offer(start + milliseconds(505)));
    EXPECT_TRUE(pacer.Offer(start + milliseconds(517)));
    EXPECT_TRUE(pacer.Offer(pacer.Due())) << "a frame on the very start of its refresh";
}
