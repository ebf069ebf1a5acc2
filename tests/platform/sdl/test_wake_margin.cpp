// The margin a sleep is ended early by: the part of the recent wake-ups' lateness that the due
// millisecond cannot absorb, all but the latest one of the last hundred, within its bounds.
#include "platform/sdl/WakeMargin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using us = std::chrono::microseconds;

struct TRun {
    int Count;
    us Lateness;
};
} // namespace

TEST(WakeMargin, CoversWhatTheMillisecondCannotAbsorbOfAllButTheLatestWakeUp)
{
    ASSERT_EQ(TWakeMargin::Allowance, us(700));
    ASSERT_EQ(TWakeMargin::Most, us(1000));
    struct Case {
        std::string Name;
        std::vector<TRun> Runs;
        us Want;
    };
    const Case cases[] = {
        {"nothing measured yet", {}, us(0)},
        {"an idle machine needs none", {{100, us(120)}}, us(0)},
        {"early wake-ups count as on time", {{3, us(-40)}}, us(0)},
        {"exactly the allowance", {{1, us(700)}}, us(0)},
        {"a late one while few are known", {{19, us(20)}, {1, us(900)}}, us(200)},
        {"the latest of a hundred is left out", {{99, us(50)}, {1, us(3000)}}, us(0)},
        {"the second latest is not", {{98, us(50)}, {2, us(1000)}}, us(300)},
        {"a busy machine wakes later", {{100, us(1200)}}, us(500)},
        {"never beyond the most", {{100, us(5000)}}, us(1000)},
        {"a busy stretch passes", {{100, us(1500)}, {100, us(60)}}, us(0)},
    };
    for (const Case& c : cases) {
        TWakeMargin margin;
        for (const TRun& run : c.Runs)
            for (int i = 0; i < run.Count; ++i)
                margin.Add(run.Lateness);
        EXPECT_EQ(margin.Margin(), c.Want) << c.Name;
    }
}
