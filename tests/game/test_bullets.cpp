// The machine gun: the bullet's set-up from the aircraft, its flight, the four bounds tests,
// its lifetime and the rate of fire.
#include "GameRig.h"

#include "core/AngleTable.h"
#include "platform/DirectSoundBuffer.h"
#include "sprite/SpriteEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gamerig;

namespace {

// Where a bullet fired by an aircraft at (x, y) with heading a starts: 7 along the heading,
// 2 to its left, from the centre of the 16 x 16 box.
double MuzzleX(int a, double x)
{
    return AngleCos(a) * 7 + AngleSin(a) * 2 + 7 + x;
}
double MuzzleY(int a, double y)
{
    return AngleSin(a) * 7 - AngleCos(a) * 2 + 7 + y;
}

int PlayingShots(const TWaveCollectionItem& mg)
{
    int n = 0;
    for (const auto& b : mg.PlayBuffers())
        if (b->Playing())
            ++n;
    return n;
}

} // namespace

TEST(Bullets, FirstTickWithFireHeldShootsFromTheMuzzle)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    const int before = rig.Engine().SpriteCount();
    rig.Hold({VkSpace});
    rig.Tick();
    EXPECT_EQ(p.X, 271.0);
    EXPECT_EQ(p.Y, -200.0);
    const auto bullets = rig.Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    const TBullet& b = *bullets[0];
    EXPECT_EQ(rig.Engine().SpriteCount(), before + 1);
    EXPECT_EQ(b.Parent(), &rig.Engine());
    EXPECT_EQ(b.X, MuzzleX(0, 271));
    EXPECT_EQ(b.Y, MuzzleY(0, -200));
    EXPECT_DOUBLE_EQ(b.X, 285.0);
    EXPECT_DOUBLE_EQ(b.Y, -195.0);
    EXPECT_EQ(b.Speed, 6.0);
    EXPECT_EQ(b.Angle, 0);
    EXPECT_EQ(b.Z(), 2);
    EXPECT_EQ(b.Width, 2);
    EXPECT_EQ(b.Height, 2);
    EXPECT_EQ(b.Alpha, 255);
    EXPECT_EQ(b.Image, &rig.form->DXImageList->Items().Find("Schuss"));
    // Drawn last, above the aircraft.
    EXPECT_EQ(rig.Engine().DrawOrder().back(), &b);
    // The firing tick's countdown already ran.
    EXPECT_EQ(p.FireDelay, 10);
    // Drawn in its creation tick at its start position: a 2 x 2 yellow square on the screen.
    const auto rgb = rig.window.FrameRGB();
    for (int y = 285; y < 287; ++y)
        for (int x = 285; x < 287; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
            EXPECT_EQ(rgb[i], 251) << x << "," << y;
            EXPECT_EQ(rgb[i + 1], 237) << x << "," << y;
            EXPECT_EQ(rgb[i + 2], 6) << x << "," << y;
        }
}

// 285 + 6k: 4995 after the 785th move, 5001 after the 786th, which kills and frees it at once.
TEST(Bullets, LevelShotFliesUntilItsMoveTakesItPast5000)
{
    TGameRig rig;
    rig.Start();
    rig.Hold({VkSpace});
    rig.Tick();
    rig.Hold({});
    TBullet* b = rig.Bullets().at(0);
    const int withBullet = rig.Engine().SpriteCount();
    for (int move = 1; move <= 785; ++move) {
        rig.Tick();
        ASSERT_EQ(rig.Bullets().size(), 1u) << move;
        ASSERT_EQ(b->X, 285.0 + 6 * move) << move;
        ASSERT_DOUBLE_EQ(b->Y, -195.0) << move;
    }
    EXPECT_EQ(b->X, 4995.0);
    const int paintsBefore = rig.Engine().PaintCount();
    rig.Tick(); // the 786th move
    EXPECT_TRUE(rig.Bullets().empty());
    EXPECT_EQ(rig.Engine().SpriteCount(), withBullet - 1);
    EXPECT_TRUE(rig.Engine().DeadList().empty());
    EXPECT_EQ(rig.Engine().PaintCount(), paintsBefore - 1) << "the bullet is no longer painted";
}

// A bullet survives its move exactly when 0 <= X <= 5000 and -3000 <= Y <= 0.
TEST(Bullets, BoundsIncludeTheirExactValues)
{
    struct Case {
        std::string Name;
        double X, Y;
        int Angle;
        double Speed;
        double LandX, LandY; // where the move takes it
        bool Survives;
    };
    const Case cases[] = {
        {"right edge", 4994, -100, 0, 6, 5000, -100, true},
        {"past the right edge", 4994.5, -100, 0, 6, 5000.5, -100, false},
        {"left edge", 6, -100, 128, 6, 0, -100, true},
        {"past the left edge", 5.5, -100, 128, 6, -0.5, -100, false},
        {"ground line", 100, -6, 64, 6, 100, 0, true},
        {"below the ground line", 100, -5.5, 64, 6, 100, 0.5, false},
        {"ceiling", 100, -2994, 192, 6, 100, -3000, true},
        {"above the ceiling", 100, -2994.5, 192, 6, 100, -3000.5, false},
        {"left edge, high", 6, -6, 128, 6, 0, -6, true},
        {"inside", 2500, -1500, 0, 6, 2506, -1500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSpriteEngine engine;
        auto* b = TSprite::Create<TBullet>(&engine);
        b->X = c.X;
        b->Y = c.Y;
        b->Angle = c.Angle;
        b->Speed = c.Speed;
        const double landX = c.X + AngleCos(c.Angle) * c.Speed;
        const double landY = c.Y + AngleSin(c.Angle) * c.Speed;
        ASSERT_DOUBLE_EQ(landX, c.LandX);
        ASSERT_DOUBLE_EQ(landY, c.LandY);
        engine.Move(1);
        EXPECT_EQ(b->X, landX);
        EXPECT_EQ(b->Y, landY);
        EXPECT_EQ(b->Dead(), !c.Survives);
        EXPECT_EQ(engine.DeadList().size(), c.Survives ? 0u : 1u);
        engine.RemoveDead();
        EXPECT_EQ(engine.SpriteCount(), c.Survives ? 1 : 0);
    }
}

TEST(Bullets, TwoBoundsCrossedInOneTickListTheBulletOnce)
{
    struct Case {
        double X, Y;
        int Angle;
    };
    // Up-left out of the top-left corner, down-right out of the bottom-right one, and a bullet
    // already out on both sides.
    for (const Case& c : {Case{1, -2999, 160}, Case{4999, -1, 32}, Case{-50, 50, 0}}) {
        TSpriteEngine engine;
        auto* keep = TSprite::Create<TBullet>(&engine);
        keep->X = 100;
        keep->Y = -100;
        auto* b = TSprite::Create<TBullet>(&engine);
        b->X = c.X;
        b->Y = c.Y;
        b->Angle = c.Angle;
        b->Speed = 6;
        engine.Move(1);
        ASSERT_TRUE(b->Dead());
        ASSERT_EQ(engine.DeadList().size(), 1u);
        EXPECT_EQ(engine.DeadList()[0], b);
        engine.RemoveDead();
        EXPECT_EQ(engine.SpriteCount(), 1);
        ASSERT_EQ(engine.ChildCount(), 1);
        EXPECT_EQ(engine.Children(0), keep);
    }
}

// Fired straight down from above the ground, killed in the tick its Y first exceeds 0.
TEST(Bullets, StraightDownDiesWhenItFirstPassesTheGround)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    p.Angle = 64;
    rig.Hold({VkZ});
    rig.Tick();
    rig.Hold({});
    ASSERT_EQ(rig.Bullets().size(), 1u);
    TBullet* b = rig.Bullets()[0];
    EXPECT_EQ(b->Angle, 64);
    EXPECT_EQ(b->X, MuzzleX(64, p.X));
    EXPECT_EQ(b->Y, MuzzleY(64, p.Y));
    EXPECT_EQ(b->Speed, p.Speed + 5);
    double y = b->Y;
    const double speed = b->Speed;
    int ticks = 0;
    while (true) {
        y = y + AngleSin(64) * speed;
        rig.Tick();
        ++ticks;
        ASSERT_LT(ticks, 100);
        if (y > 0)
            break;
        ASSERT_EQ(rig.Bullets().size(), 1u) << "Y " << y;
        ASSERT_EQ(b->Y, y);
    }
    EXPECT_TRUE(rig.Bullets().empty());
    EXPECT_GT(ticks, 25); // from about -185 at about 6 per tick
}

TEST(Bullets, Heading256FliesExactlyAsHeading0)
{
    TGameRig zero, wrapped;
    zero.Start();
    wrapped.Start();
    wrapped.Player().Angle = 256;
    for (TGameRig* rig : {&zero, &wrapped}) {
        rig->Hold({VkSpace});
        rig->Tick();
        rig->Hold({});
        rig->Ticks(50);
    }
    const auto a = zero.Bullets(), b = wrapped.Bullets();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->Angle, 256);
    EXPECT_EQ(a[0]->X, b[0]->X);
    EXPECT_EQ(a[0]->Y, b[0]->Y);
    EXPECT_EQ(a[0]->Speed, b[0]->Speed);
    EXPECT_EQ(a[0]->X, 285.0 + 50 * 6);
}

// The speed is the aircraft's after this tick's speed steps, plus 5; the position is taken
// after this tick's move, at any heading.
TEST(Bullets, SetUpFollowsTheAircraftAfterItsMove)
{
    for (int angle : {0, 17, 32, 64, 100, 128, 150, 192, 230, 255, 256}) {
        SCOPED_TRACE(angle);
        TGameRig rig;
        rig.Start();
        TPlayer& p = rig.Player();
        p.Angle = angle;
        p.Speed = 1.3;
        rig.Hold({VkSpace, VkAdd});
        rig.Tick();
        ASSERT_EQ(rig.Bullets().size(), 1u);
        const TBullet& b = *rig.Bullets()[0];
        EXPECT_EQ(b.Angle, angle);
        EXPECT_EQ(b.Speed, p.Speed + 5);
        EXPECT_NE(p.Speed, 1.3);
        EXPECT_EQ(b.X, MuzzleX(angle, p.X));
        EXPECT_EQ(b.Y, MuzzleY(angle, p.Y));
        // Not moved in its creation tick; moved by its speed in the next.
        rig.Hold({});
        const double x = b.X, y = b.Y;
        rig.Tick();
        if (rig.Bullets().empty())
            continue; // out of bounds at once: nothing more to see
        EXPECT_EQ(b.X, x + AngleCos(angle) * b.Speed);
        EXPECT_EQ(b.Y, y + AngleSin(angle) * b.Speed);
    }
}

// Held for 23 ticks from a ready gun: shots in ticks 1, 12 and 23, each with the gun sound.
TEST(Bullets, RateOfFireIsOneShotEvery11Ticks)
{
    TGameRig rig(true);
    rig.Start();
    TPlayer& p = rig.Player();
    TWaveCollectionItem& mg = rig.Wave("mg");
    ASSERT_TRUE(mg.Initialized()) << "loopback sound device";
    rig.Hold({VkSpace});
    std::vector<int> shotTicks, delays;
    std::size_t bullets = 0;
    for (int t = 1; t <= 23; ++t) {
        rig.Tick();
        if (rig.Bullets().size() > bullets)
            shotTicks.push_back(t);
        ASSERT_LE(rig.Bullets().size(), bullets + 1);
        bullets = rig.Bullets().size();
        delays.push_back(p.FireDelay);
        EXPECT_EQ(PlayingShots(mg), static_cast<int>(shotTicks.size())) << t;
    }
    EXPECT_EQ(shotTicks, (std::vector<int>{1, 12, 23}));
    EXPECT_EQ(delays, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10,
                                        9,  8, 7, 6, 5, 4, 3, 2, 1, 0, 10}));
}

TEST(Bullets, ReleasingAndPressingAgainDoesNotFireEarly)
{
    struct Case {
        std::string Name;
        std::vector<bool> Fire; // held in ticks 1, 2, ...
        std::vector<int> Shots;
    };
    auto held = [](std::initializer_list<int> ticks, int count) {
        std::vector<bool> v(static_cast<std::size_t>(count), false);
        for (int t : ticks)
            v[static_cast<std::size_t>(t - 1)] = true;
        return v;
    };
    const Case cases[] = {
        {"tapped every tick up to 11", held({1, 3, 5, 7, 9, 11}, 14), {1}},
        {"pressed again in tick 2 to 11", held({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11), {1}},
        {"pressed again only in tick 12", held({1, 12}, 14), {1, 12}},
        {"pressed again later", held({1, 20}, 22), {1, 20}},
        {"first press late", held({5, 6, 7}, 10), {5}},
        {"released before the delay ran out, held after",
         held({1, 6, 7, 8, 9, 10, 11, 12, 13}, 13),
         {1, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameRig rig;
        rig.Start();
        std::vector<int> shots;
        std::size_t bullets = 0;
        for (std::size_t i = 0; i < c.Fire.size(); ++i) {
            if (c.Fire[i])
                rig.Hold({VkSpace});
            else
                rig.Hold({});
            rig.Tick();
            if (rig.Bullets().size() > bullets)
                shots.push_back(static_cast<int>(i) + 1);
            bullets = rig.Bullets().size();
        }
        EXPECT_EQ(shots, c.Shots);
    }
}

// The joystick's button 1 fires as Space and Z do.
TEST(Bullets, JoystickButtonFires)
{
    TGameRig rig;
    rig.Start();
    rig.Hold({});
    rig.input.SetButtons(1);
    rig.Tick();
    EXPECT_EQ(rig.Bullets().size(), 1u);
    EXPECT_EQ(rig.Player().FireDelay, 10);
}
