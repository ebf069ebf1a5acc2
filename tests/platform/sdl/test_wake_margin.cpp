// The margin a sleep is ended early by: it covers all but the latest few of the recent
// wake-ups, follows the machine as it gets busier or quieter, and stays within its bounds.
#include "platform/sdl/WakeMargin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using std::chrono::nanoseconds;
using us = std::chrono::microseconds;

struct TRun {
    int Count;
    nanoseconds Lateness;
};
} // namespace

TEST(WakeMargin, CoversAllButTheLatestFewOfTheRecentWakeUps)
{
    struct Case {
        std::string Name;
        std::vector<TRun> Runs;
        nanoseconds Want;
    };
    const Case cases[] = {
        {"nothing measured yet", {}, TWakeMargin::First},
        {"one wake-up", {{1, us(30)}}, us(30)},
        {"early counts as on time", {{1, us(-40)}}, us(0)},
        {"the few latest are left out", {{95, us(50)}, {5, us(900)}}, us(50)},
        {"one more is not", {{94, us(50)}, {6, us(900)}}, us(900)},
        {"left out in proportion while few are known", {{19, us(20)}, {1, us(700)}}, us(20)},
        {"a busy machine wakes later", {{100, us(400)}}, us(400)},
        {"never beyond the most", {{100, us(5000)}}, TWakeMargin::Most},
        {"a busy stretch passes", {{100, us(800)}, {100, us(60)}}, us(60)},
    };
    for (const Case& c : cases) {
        TWakeMargin margin;
        for (const TRun& run : c.Runs)
            for (int i = 0; i < run.Count; ++i)
                margin.Add(run.Lateness);
        EXPECT_EQ(margin.Margin(), c.Want) << c.Name;
    }
}
