// The input script kept as runs: every tick's input as the lines say it, found from the tick
// before in the same or the next run, and from anywhere by a search.
#include "flights/InputScript.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
// What the lines hold during a tick, read straight from them: the rule the runs must keep.
TInputScript::TTickInput FromLines(const std::vector<std::string>& lines, std::int64_t tick)
{
    TInputScript::TTickInput input;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::int64_t first = 0, last = 0;
        char dash = 0;
        std::string what;
        words >> first >> dash >> last >> what;
        if (tick < first || tick > last || what == "none")
            continue;
        if (what == "stick") {
            input.StickHeld = true;
            words >> input.StickX >> input.StickY;
        } else if (what == "button") {
            int button = 0;
            words >> button;
            input.Buttons |= 1u << (button - 1);
        } else {
            input.Keys[static_cast<std::size_t>(std::stoi(what))] = true;
        }
    }
    return input;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}
} // namespace

TEST(InputScript, EveryTickHoldsWhatItsLinesSayFoundFromAnywhere)
{
    const std::vector<std::vector<std::string>> scripts{
        {"1-1 32", "2-2 39", "3-3 32", "4-4 39"},
        {"5-9 39", "1-12 stick 100 -200", "3-4 button 1", "8-20 stick -5 7", "15-30 none",
         "31-33 stick 4 9", "34-36 stick 4 10", "37-38 stick 5 10"},
        {"2-40 32", "10-20 32", "18-25 37", "30-30 button 3", "30-31 button 1", "41-44 none"},
        {"3-3 none"},
    };
    for (const auto& lines : scripts) {
        const TInputScript script = TInputScript::Parse(Joined(lines));
        const std::int64_t last = script.LastTick();
        // Ticks in order, as a player goes on from the tick before.
        std::size_t run = 0;
        for (std::int64_t tick = 0; tick <= last + 2; ++tick)
            ASSERT_EQ(script.At(tick, run), FromLines(lines, tick))
                << Joined(lines) << "tick " << tick;
        // Anywhere, as a jump goes, from wherever the last one found its tick.
        std::mt19937 random(7);
        for (int i = 0; i < 200; ++i) {
            const auto tick = static_cast<std::int64_t>(random() % (last + 3));
            ASSERT_EQ(script.At(tick, run), FromLines(lines, tick)) << Joined(lines) << tick;
            ASSERT_EQ(script.At(tick), FromLines(lines, tick)) << Joined(lines) << tick;
        }
        // The runs, whole and cut, give the same ticks.
        for (const std::int64_t upTo : {last, last / 2, std::int64_t{1}}) {
            std::int64_t tick = 0;
            script.ForEachRun(
                [&](std::int64_t ticks, const TInputScript::TTickInput& input) {
                    for (std::int64_t t = 0; t < ticks; ++t)
                        ASSERT_EQ(input, FromLines(lines, ++tick)) << Joined(lines) << tick;
                },
                upTo);
            EXPECT_EQ(tick, std::min(upTo, last)) << Joined(lines);
        }
    }
}

TEST(InputScript, OneRunForEveryChangeAndTheNextTickInTheSameOrTheNextRun)
{
    // Long spans make few runs, however the lines are cut.
    EXPECT_EQ(TInputScript::Parse("1-1000 39\n500-600 32\n601-1000 39\n").RunCount(), 3u);
    EXPECT_EQ(TInputScript::Parse("1-5 32\n6-10 32\n").RunCount(), 1u);
    // One-tick runs: the player's place moves one run a tick, never back to the start.
    std::string text;
    for (int tick = 1; tick <= 1000; ++tick)
        text += std::to_string(tick) + '-' + std::to_string(tick) + (tick % 2 ? " 32\n" : " 39\n");
    const TInputScript script = TInputScript::Parse(text);
    ASSERT_EQ(script.RunCount(), 1000u);
    std::size_t run = 0;
    for (std::int64_t tick = 1; tick <= 1000; ++tick) {
        script.At(tick, run);
        ASSERT_EQ(run, static_cast<std::size_t>(tick - 1));
    }
}
