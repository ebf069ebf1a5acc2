// The figure a timed flight ends with: nearest-rank percentiles of the tick times and its line.
#include "flights/TickTimes.h"

#include <gtest/gtest.h>

#include <initializer_list>

using std::chrono::microseconds;
using std::chrono::nanoseconds;

namespace {
// Adds the times in the order given, so a case can pass them unsorted.
TTickTimes TimesOf(std::initializer_list<long> us)
{
    TTickTimes times;
    for (const long t : us)
        times.Add(microseconds(t));
    return times;
}
} // namespace

TEST(TickTimes, NearestRankPercentiles)
{
    struct Case {
        // Refers to numbers that live as long as the cases array, whose braces initialise it
        // directly.
        std::initializer_list<long> Us;
        double P;
        long Expected;
    };
    // The rank is p/100 times the count, rounded up and at least 1: 76% of 4 is 3.04, so rank 4.
    // No times give 0.
    const Case cases[] = {
        {{}, 50, 0},           {{7}, 50, 7},
        {{7}, 99, 7},          {{30, 10, 20}, 50, 20},
        {{30, 10, 20}, 0, 10}, {{30, 10, 20}, 100, 30},
        {{4, 3, 2, 1}, 50, 2}, // rank 2 of 4
        {{4, 3, 2, 1}, 51, 3}, // rank 3 of 4
        {{5, 5, 5, 9}, 75, 5}, // ties
        {{5, 5, 5, 9}, 76, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Us.size() << " times, p" << c.P);
        EXPECT_EQ(TimesOf(c.Us).Percentile(c.P), microseconds(c.Expected));
    }
}

TEST(TickTimes, ThePercentile99OfAHundredTicksIsTheSecondSlowest)
{
    TTickTimes times;
    // The 900 goes in first, so rank 99 finds it only once the times are sorted.
    for (int i = 1; i <= 100; ++i)
        times.Add(microseconds(i == 100 ? 5000 : i == 1 ? 900 : 100));
    EXPECT_EQ(times.Percentile(99), microseconds(900));
    EXPECT_EQ(times.Percentile(50), microseconds(100));
}

TEST(TickTimes, TheSummaryLine)
{
    const TTickTimes times = TimesOf({1000, 2000, 3000, 4000});
    // The rate divides by the time passed in, 4 / 0.020 s = 200, not by the 10 ms the ticks add up
    // to.
    EXPECT_EQ(times.Summary(std::chrono::milliseconds(20)),
              "ticks=4 seconds=0.020 ticks_per_second=200 tick_ms_p50=2.000 tick_ms_p99=4.000");
    // A hundred ticks of 10 us to 1 ms: the 99th is not the 90th nor the slowest.
    TTickTimes hundred;
    for (int i = 1; i <= 100; ++i)
        hundred.Add(microseconds(10 * i));
    EXPECT_EQ(hundred.Summary(std::chrono::seconds(1)),
              "ticks=100 seconds=1.000 ticks_per_second=100 tick_ms_p50=0.500 tick_ms_p99=0.990");
    // No ticks in no time must print a rate of 0, not the result of 0 / 0.
    EXPECT_EQ(TTickTimes().Summary(nanoseconds(0)),
              "ticks=0 seconds=0.000 ticks_per_second=0 tick_ms_p50=0.000 tick_ms_p99=0.000");
}
