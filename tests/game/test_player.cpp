// The aircraft: its creation values, the speed rules per heading and key, the engine sound's
// rate, the 257-step turning cycle and both turn inputs held together.
#include "GameRig.h"

#include "core/AngleTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace gamerig;

namespace {

// One tick's speed steps as the rules state them, in their order.
double NextSpeed(double speed, int angle, bool minus, bool plus)
{
    if (minus)
        speed = speed - 0.005;
    if (plus)
        speed = speed + 0.005;
    if (angle < 128)
        speed = speed + AngleSin(angle) * 0.01;
    else
        speed = speed + AngleSin(angle) * 0.002;
    if (!(speed >= 0.5))
        speed = 0.5;
    if (speed > 1.5)
        speed = speed - 0.003;
    return speed;
}

bool Contains(const std::vector<int>& keys, int code)
{
    for (int k : keys)
        if (k == code)
            return true;
    return false;
}

} // namespace

TEST(Player, CreatedByTheDisplaysInitialisationWithItsStartValues)
{
    TGameRig rig;
    EXPECT_EQ(rig.form->Player, nullptr);
    rig.Start();
    ASSERT_NE(rig.form->Player, nullptr);
    const TPlayer& p = rig.Player();
    EXPECT_EQ(p.Parent(), &rig.Engine());
    EXPECT_EQ(p.Image, &rig.form->DXImageList->Items().Find("Fokker 1 1"));
    EXPECT_EQ(p.X, 270.0);
    EXPECT_EQ(p.Y, -200.0);
    EXPECT_EQ(p.Width, 16);
    EXPECT_EQ(p.Height, 16);
    EXPECT_EQ(p.Alpha, 255);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.Z(), 0);
    EXPECT_EQ(p.FireDelay, 0);
    EXPECT_EQ(p.Speed, 1.0);
    EXPECT_EQ(p.MaxSpeed, 1.5);
    EXPECT_EQ(p.MinSpeed, 0.5);
    // Camera at (0, 480): the box's top-left corner is at screen (270, 280).
    EXPECT_EQ(p.WorldX(), 270.0);
    EXPECT_EQ(p.WorldY(), 280.0);
}

TEST(Player, WithoutInputFliesRightAtConstantSpeed)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    for (int t = 1; t <= 300; ++t) {
        rig.Tick();
        ASSERT_EQ(p.Angle, 0) << t;
        ASSERT_EQ(p.Speed, 1.0) << t;
        ASSERT_EQ(p.X, 270.0 + t) << t;
        ASSERT_EQ(p.Y, -200.0) << t;
        ASSERT_EQ(rig.Wave("motor").Frequency(), 10000) << t;
    }
}

// Per tick the speed moves by the keys and the heading's effect, is floored at 0.5 and loses
// 0.003 once above 1.5; checked against the stated steps exactly and against the nominal change.
TEST(Player, SpeedRulesPerHeadingAndKey)
{
    struct Case {
        std::string Name;
        int Angle;
        std::vector<int> Keys;
        int Ticks;
        double Nominal;    // change per tick before the limits
        double FinalSpeed; // after the last tick, within one soft-limit step
        double StartSpeed = 1.0;
    };
    const Case cases[] = {
        {"level, no keys", 0, {}, 200, 0.0, 1.0},
        {"level, keypad minus", 0, {VkSubtract}, 300, -0.005, 0.5},
        {"level, keypad plus", 0, {VkAdd}, 300, 0.005, 1.5 + 200 * 0.002},
        {"level, both speed keys", 0, {VkSubtract, VkAdd}, 100, 0.0, 1.0},
        {"straight down", 64, {}, 150, 0.01, 1.5 + 100 * 0.007},
        {"straight down, keypad plus", 64, {VkAdd}, 100, 0.015, 1.507 + 66 * 0.012},
        {"straight up", 192, {}, 400, -0.002, 0.5},
        {"straight up, keypad minus", 192, {VkSubtract}, 200, -0.007, 0.5},
        {"straight up, keypad plus", 192, {VkAdd}, 200, 0.003, 1.4995},
        {"left", 128, {}, 100, 0.0, 1.0},
        {"right after the wrap", 256, {}, 100, 0.0, 1.0},
        {"diving at 45 degrees", 32, {}, 100, 0.01 * std::sqrt(0.5), 1.50309 + 28 * 0.00407},
        {"climbing at 45 degrees", 160, {}, 100, -0.002 * std::sqrt(0.5), 1.0 - 100 * 0.001414},
        {"level, exactly at the soft ceiling", 0, {}, 50, 0.0, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameRig rig;
        rig.Start();
        TPlayer& p = rig.Player();
        p.Angle = c.Angle;
        p.Speed = c.StartSpeed;
        rig.Hold({});
        for (int k : c.Keys)
            rig.input.SetKey(k, true);
        const bool minus = Contains(c.Keys, VkSubtract), plus = Contains(c.Keys, VkAdd);
        for (int t = 1; t <= c.Ticks; ++t) {
            const double prev = p.Speed, prevX = p.X, prevY = p.Y;
            rig.Tick();
            ASSERT_EQ(p.Angle, c.Angle);
            ASSERT_EQ(p.Speed, NextSpeed(prev, c.Angle, minus, plus)) << "tick " << t;
            ASSERT_GE(p.Speed, 0.5) << "tick " << t;
            const double nominal = prev + c.Nominal;
            if (nominal < 0.5 - 1e-9) {
                ASSERT_EQ(p.Speed, 0.5) << "tick " << t;
            } else if (std::fabs(nominal - 1.5) < 1e-9) { // either side of the soft limit
                ASSERT_TRUE(std::fabs(p.Speed - nominal) < 1e-9 ||
                            std::fabs(p.Speed - (nominal - 0.003)) < 1e-9)
                    << "tick " << t;
            } else if (nominal > 1.5) {
                ASSERT_NEAR(p.Speed, nominal - 0.003, 1e-9) << "tick " << t;
            } else if (nominal >= 0.5 + 1e-9) {
                ASSERT_NEAR(p.Speed, nominal, 1e-9) << "tick " << t;
            }
            // The move uses the speed just computed.
            ASSERT_EQ(p.X, prevX + AngleCos(c.Angle) * p.Speed) << "tick " << t;
            ASSERT_EQ(p.Y, prevY + AngleSin(c.Angle) * p.Speed) << "tick " << t;
        }
        EXPECT_NEAR(p.Speed, c.FinalSpeed, 0.0035);
    }
}

TEST(Player, SpeedFloorHoldsExactlyOnceReached)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    rig.Hold({VkSubtract});
    rig.Ticks(101); // 100 ticks of 0.005 bring 1.0 to 0.5
    for (int t = 0; t < 100; ++t) {
        rig.Tick();
        ASSERT_EQ(p.Speed, 0.5);
        ASSERT_EQ(rig.Wave("motor").Frequency(), 7500);
    }
    // Climbing at the floor: half a pixel up per tick.
    p.Angle = 192;
    rig.Hold({});
    const double y = p.Y;
    rig.Ticks(10);
    EXPECT_EQ(p.Speed, 0.5);
    EXPECT_NEAR(p.Y, y - 5.0, 1e-9);
}

// The engine's rate comes from the speed the previous tick left, rounded with halves to even.
TEST(Player, MotorRateFollowsThePreviousTicksSpeed)
{
    struct Case {
        double Speed;
        int Rate;
    };
    const Case cases[] = {
        {0.5, 7500},      {1.0, 10000},    {1.5, 12500},
        {2.0, 15000},     {1.0625, 10312}, // 10312.5: down to even
        {1.1875, 10938},                   // 10937.5: up to even
        {0.5625, 7812},                    // 7812.5: down to even
        {1.00011, 10001}, {0.99989, 9999},
    };
    for (const Case& c : cases) {
        TGameRig rig;
        rig.Start();
        rig.Player().Speed = c.Speed;
        rig.Tick();
        EXPECT_EQ(rig.Wave("motor").Frequency(), c.Rate) << c.Speed;
        EXPECT_EQ(c.Rate, RoundEven(c.Speed * 5000 + 5000)) << c.Speed;
    }

    // While the speed changes, every tick's rate is that of the speed before the tick.
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    p.Angle = 64;
    for (int t = 0; t < 120; ++t) {
        const double before = p.Speed;
        rig.Tick();
        ASSERT_EQ(rig.Wave("motor").Frequency(), RoundEven(before * 5000 + 5000)) << t;
        ASSERT_NE(p.Speed, before);
    }
}

// The heading cycles through 0 to 256; the turn inputs act in the tick that reads them.
TEST(Player, TurningWrapsThrough256)
{
    struct Case {
        std::string Name;
        int Start;
        std::vector<int> Keys;
        int StickX;
        std::vector<int> Headings; // after each tick
    };
    const int full = 32767, none = 0, back = -32768;
    const Case cases[] = {
        {"right arrow from 255", 255, {VkRight}, none, {256, 0, 1, 2}},
        {"L from 254", 254, {VkL}, none, {255, 256, 0, 1}},
        {"keypad 6 from 256", 256, {VkNumpad6}, none, {0, 1}},
        {"stick right from 255", 255, {}, full, {256, 0, 1}},
        {"left arrow from 1", 1, {VkLeft}, none, {0, 256, 255, 254}},
        {"H from 0", 0, {VkH}, none, {256, 255}},
        {"keypad 4 from 2", 2, {VkNumpad4}, none, {1, 0, 256, 255}},
        {"stick left from 1", 1, {}, back, {0, 256, 255}},
        {"both arrows at 0", 0, {VkLeft, VkRight}, none, {0, 0, 0}},
        {"both arrows at 256", 256, {VkLeft, VkRight}, none, {256, 256, 256}},
        {"both arrows at 255", 255, {VkLeft, VkRight}, none, {255, 255}},
        {"both arrows at 1", 1, {VkLeft, VkRight}, none, {1, 1}},
        {"H and L at 100", 100, {VkH, VkL}, none, {100, 100}},
        {"left key and stick right at 0", 0, {VkLeft}, full, {0, 0, 0}},
        {"left key and stick right at 256", 256, {VkLeft}, full, {256, 256}},
        {"right key and stick left at 256", 256, {VkRight}, back, {256, 256}},
        {"right key and stick left at 0", 0, {VkRight}, back, {0, 0}},
        {"right key and stick right from 255", 255, {VkRight}, full, {256, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameRig rig;
        rig.Start();
        TPlayer& p = rig.Player();
        p.Angle = c.Start;
        rig.Hold({});
        for (int k : c.Keys)
            rig.input.SetKey(k, true);
        rig.input.SetStick(c.StickX, 0);
        for (std::size_t i = 0; i < c.Headings.size(); ++i) {
            const double x = p.X, y = p.Y;
            rig.Tick();
            ASSERT_EQ(p.Angle, c.Headings[i]) << "tick " << i + 1;
            // The move already follows the new heading; 256 moves exactly as 0.
            ASSERT_EQ(p.X, x + AngleCos(c.Headings[i]) * p.Speed);
            ASSERT_EQ(p.Y, y + AngleSin(c.Headings[i]) * p.Speed);
        }
    }
}

TEST(Player, AFullTurnTakes257Ticks)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    rig.Hold({VkRight});
    std::vector<int> seen;
    for (int t = 0; t < 257; ++t) {
        rig.Tick();
        seen.push_back(p.Angle);
    }
    EXPECT_EQ(p.Angle, 0);
    for (int t = 0; t < 257; ++t)
        ASSERT_EQ(seen[static_cast<std::size_t>(t)], (t + 1) % 257);
    // The speed changed on the way round (dives gain, climbs lose) and never left the floor.
    EXPECT_GE(p.Speed, 0.5);
    EXPECT_NE(p.Speed, 1.0);
}

// The aircraft paints its image's first pattern at its box and nowhere else.
TEST(Player, PaintsOnlyInsideItsBox)
{
    TGameRig shown, hidden;
    shown.Start();
    hidden.Start();
    hidden.Player().Visible = false;
    shown.Tick();
    hidden.Tick();
    const auto a = shown.window.FrameRGB(), b = hidden.window.FrameRGB();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 640u * 480u * 3u);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
                continue;
            // After one tick the box's top-left corner is at screen (271, 280).
            if (x >= 271 && x < 287 && y >= 280 && y < 296)
                ++inside;
            else
                ++outside;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 40);
}
