// The camera that follows the aircraft and the parallax offsets of the two farther layers.
#include "GameRig.h"

#include "core/AngleTable.h"
#include "game/Camera.h"
#include "sprite/SpriteEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace gamerig;

namespace {

// An engine with the 640 x 480 screen, a 16 x 16 aircraft and two layers, apart from the game.
struct CameraRig {
    TSpriteEngine engine;
    TSprite* player = TSprite::Create<TSprite>(&engine);
    TSprite* back2 = TSprite::Create<TSprite>(&engine);
    TSprite* back3 = TSprite::Create<TSprite>(&engine);

    CameraRig()
    {
        engine.Width = 640;
        engine.Height = 480;
        engine.Y = 480;
        player->Width = 16;
        player->Height = 16;
    }
    void At(double x, double y)
    {
        player->X = x;
        player->Y = y;
        FollowWithCamera(*player, engine, back2, back3);
    }
};

} // namespace

// Horizontally: E.X = 640/2 - X - 16/2 once X > 314; d = -Round(E.X) (halves to even);
// Back2.X = d div 4, Back3.X = d div 2.
TEST(Camera, HorizontalThresholdAndLayerOffsets)
{
    struct Case {
        double X;
        bool Follows;
        std::int64_t D;
        double Back2, Back3;
    };
    const Case cases[] = {
        {314.0, false, 0, 0, 0},
        {313.0, false, 0, 0, 0},
        {-50.0, false, 0, 0, 0},
        {314.5, true, 2, 0, 1},  // -2.5 rounds to -2
        {314.25, true, 2, 0, 1}, // -2.25
        {315.0, true, 3, 0, 1},
        {315.25, true, 3, 0, 1}, // -3.25 rounds to -3; flooring would give 4, 1 and 2
        {315.5, true, 4, 1, 2},  // -3.5 rounds to -4
        {316.5, true, 4, 1, 2},  // -4.5 rounds to -4
        {319.0, true, 7, 1, 3},
        {320.0, true, 8, 2, 4},
        {1312.0, true, 1000, 250, 500},
        {1312.4, true, 1000, 250, 500},
        {1312.6, true, 1001, 250, 500},
        {1313.5, true, 1002, 250, 501},
        {16000.0, true, 15688, 3922, 7844},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X));
        CameraRig rig;
        rig.back2->X = -7; // marks "unchanged"
        rig.back3->X = -9;
        rig.engine.X = 0;
        rig.At(c.X, -200);
        if (!c.Follows) {
            EXPECT_EQ(rig.engine.X, 0.0);
            EXPECT_EQ(rig.back2->X, -7.0);
            EXPECT_EQ(rig.back3->X, -9.0);
            continue;
        }
        const double expectedX = 640 / 2 - c.X - 16 / 2;
        EXPECT_EQ(rig.engine.X, expectedX);
        EXPECT_EQ(RoundEven(-expectedX), c.D);
        EXPECT_EQ(rig.back2->X, c.Back2);
        EXPECT_EQ(rig.back3->X, c.Back3);
        EXPECT_EQ(rig.back2->X, static_cast<double>(c.D / 4));
        EXPECT_EQ(rig.back3->X, static_cast<double>(c.D / 2));
        EXPECT_EQ(rig.engine.Y, 480.0); // Y -200 is below the vertical threshold
    }
}

TEST(Camera, VerticalThreshold)
{
    struct Case {
        double Y;
        bool Follows;
        double EngineY;
    };
    const Case cases[] = {
        {-248.0, false, 480},  {-200.0, false, 480}, {10.0, false, 480},
        {-248.5, true, 480.5}, {-300.0, true, 532},  {-3000.0, true, 3232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Y));
        CameraRig rig;
        rig.engine.Y = 777; // marks "unchanged"
        rig.At(100, c.Y);
        EXPECT_EQ(rig.engine.Y, c.Follows ? 480 / 2 - c.Y - 16 / 2 : 777.0);
        EXPECT_EQ(rig.engine.Y, c.Follows ? c.EngineY : 777.0);
        EXPECT_EQ(rig.engine.X, 0.0); // X 100 is left of the horizontal threshold
        EXPECT_EQ(rig.back2->X, 0.0);
        EXPECT_EQ(rig.back3->X, 0.0);
    }
}

TEST(Camera, BothAxesFollowIndependently)
{
    CameraRig rig;
    rig.At(1312, -300);
    EXPECT_EQ(rig.engine.X, -1000.0);
    EXPECT_EQ(rig.engine.Y, 532.0);
    rig.At(1000, -100); // back below: only X follows
    EXPECT_EQ(rig.engine.X, -688.0);
    EXPECT_EQ(rig.engine.Y, 532.0);
    rig.At(300, -400); // back left: only Y follows
    EXPECT_EQ(rig.engine.X, -688.0);
    EXPECT_EQ(rig.back2->X, 172.0);
    EXPECT_EQ(rig.back3->X, 344.0);
    EXPECT_EQ(rig.engine.Y, 632.0);
}

// The sizes come from the sprites, not from constants: half is an unsigned shift of the size.
TEST(Camera, UsesTheEngineAndAircraftSizes)
{
    CameraRig rig;
    rig.engine.Width = 801;  // half: 400
    rig.engine.Height = 301; // half: 150
    rig.player->Width = 9;   // half: 4
    rig.player->Height = 7;  // half: 3
    rig.At(500, -400);
    EXPECT_EQ(rig.engine.X, 400 - 500.0 - 4);
    EXPECT_EQ(rig.engine.Y, 150 + 400.0 - 3);
}

TEST(Camera, LayersStartAtTheGroundLineAndScreenLeft)
{
    TGameRig rig;
    const TSpriteEngine& engine = rig.Engine();
    EXPECT_EQ(engine.X, 0.0);
    EXPECT_EQ(engine.Y, 480.0);
    struct Layer {
        TBack* Back;
        const char* Image;
        double Y;
        int Z;
        int Height;
    };
    const Layer layers[] = {{rig.form->Back3, "Landschaft Level 3", -275, -3, 155},
                            {rig.form->Back2, "Landschaft Level 2", -172, -2, 72},
                            {rig.form->Back1, "Landschaft Level 1", -130, -1, 130}};
    for (const Layer& l : layers) {
        SCOPED_TRACE(l.Image);
        ASSERT_NE(l.Back, nullptr);
        EXPECT_EQ(l.Back->Image, &rig.form->DXImageList->Items().Find(l.Image));
        EXPECT_EQ(l.Back->Image->Height(), l.Height);
        EXPECT_EQ(l.Back->X, 0.0);
        EXPECT_EQ(l.Back->Y, l.Y);
        EXPECT_EQ(l.Back->Z(), l.Z);
        EXPECT_EQ(l.Back->MapWidth(), 25);
        EXPECT_EQ(l.Back->MapHeight(), 1);
        EXPECT_FALSE(l.Back->Tile);
        EXPECT_EQ(l.Back->Parent(), &rig.Engine());
    }
    // Bottom edges at -120, -100 and 0: the nearest one on the screen's bottom edge.
    EXPECT_EQ(rig.form->Back1->Y + 130 + engine.Y, 480.0);
    // Drawn farthest first.
    const auto& order = engine.DrawOrder();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], rig.form->Back3);
    EXPECT_EQ(order[1], rig.form->Back2);
    EXPECT_EQ(order[2], rig.form->Back1);
}

// In the game: flying right from 270 at speed 1, the first tick past 314 is tick 45 (X 315).
TEST(Camera, FollowStartsInTheFirstTickPast314)
{
    TGameRig rig;
    rig.Start();
    const TSpriteEngine& engine = rig.Engine();
    rig.Ticks(44);
    EXPECT_EQ(rig.Player().X, 314.0);
    EXPECT_EQ(engine.X, 0.0);
    rig.Tick();
    EXPECT_EQ(rig.Player().X, 315.0);
    EXPECT_EQ(engine.X, -3.0);
    EXPECT_EQ(rig.form->Back2->X, 0.0);
    EXPECT_EQ(rig.form->Back3->X, 1.0);
    EXPECT_EQ(rig.form->Back1->X, 0.0);
    // From then on the aircraft stays at screen X 312.
    for (int t = 0; t < 200; ++t) {
        rig.Tick();
        ASSERT_EQ(rig.Player().WorldX(), 312.0);
        const std::int64_t d = static_cast<std::int64_t>(-engine.X);
        ASSERT_EQ(rig.form->Back2->X, static_cast<double>(d / 4));
        ASSERT_EQ(rig.form->Back3->X, static_cast<double>(d / 2));
        ASSERT_EQ(rig.form->Back1->X, 0.0);
    }
}

TEST(Camera, FlyingBackLeavesTheCameraWhereItWas)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    const TSpriteEngine& engine = rig.Engine();
    p.X = 330;
    rig.Tick(); // follows: X 331
    EXPECT_EQ(engine.X, 312 - 331.0);
    p.Angle = 128; // now flying left
    double lastX = engine.X, back2 = rig.form->Back2->X, back3 = rig.form->Back3->X;
    bool held = false;
    for (int t = 0; t < 100; ++t) {
        rig.Tick();
        if (p.X > 314) {
            ASSERT_EQ(engine.X, 320 - p.X - 8); // still following on the way left
            lastX = engine.X;
            back2 = rig.form->Back2->X;
            back3 = rig.form->Back3->X;
        } else {
            held = true;
            ASSERT_EQ(engine.X, lastX);
            ASSERT_EQ(rig.form->Back2->X, back2);
            ASSERT_EQ(rig.form->Back3->X, back3);
        }
    }
    EXPECT_TRUE(held);
    EXPECT_LT(p.X, 250);
    EXPECT_LT(engine.X, -2.0); // never back to 0
}

TEST(Camera, ClimbingPastTheThresholdHoldsTheAircraftOnRow232)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    const TSpriteEngine& engine = rig.Engine();
    p.Angle = 192;
    bool followed = false;
    for (int t = 0; t < 200; ++t) {
        rig.Tick();
        if (p.Y < -248) {
            followed = true;
            ASSERT_EQ(engine.Y, 240 - p.Y - 8);
        } else {
            ASSERT_EQ(engine.Y, 480.0);
        }
        // No jump at the threshold: the aircraft's screen row never goes below 232.
        ASSERT_GE(p.WorldY(), 232.0 - 1e-9);
    }
    EXPECT_TRUE(followed);
    // Diving back: the camera stays where the last climb left it.
    p.Angle = 64;
    rig.Ticks(150);
    ASSERT_GT(p.Y, -248.0);
    const double held = engine.Y;
    rig.Ticks(20);
    EXPECT_EQ(engine.Y, held);
    EXPECT_GT(held, 480.0);
}

// Stored data without the middle layer's picture: FormCreate stops at that layer with the error
// box, the game still starts, and the camera goes on following without the missing layers.
TEST(Camera, MissingLayersAreSkippedByTheCamera)
{
    TForm1Data data = TForm1Data::Embedded();
    std::string text(data.SettingsText);
    const std::string from = "Name = 'Landschaft Level 2'";
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), "Name = 'Landschaft Level X'");
    data.SettingsText = text;

    TGameRig rig(false, data);
    ASSERT_EQ(rig.window.Errors().size(), 1u);
    EXPECT_EQ(rig.window.Errors()[0], "Image 'Landschaft Level 2' not found.");
    ASSERT_NE(rig.form->Back3, nullptr);
    EXPECT_EQ(rig.form->Back2, nullptr);
    EXPECT_EQ(rig.form->Back1, nullptr);
    rig.Start();
    TPlayer& p = rig.Player();
    p.X = 1311;
    p.Y = -299;
    rig.Tick();
    EXPECT_EQ(rig.Engine().X, -1000.0);
    EXPECT_EQ(rig.Engine().Y, 531.0);
    EXPECT_EQ(rig.form->Back3->X, 500.0);
    EXPECT_EQ(rig.window.Errors().size(), 1u);

    // The camera step alone, with no layers at all.
    CameraRig alone;
    FollowWithCamera(*alone.player, alone.engine, nullptr, nullptr);
    alone.player->X = 1312;
    FollowWithCamera(*alone.player, alone.engine, nullptr, alone.back3);
    EXPECT_EQ(alone.engine.X, -1000.0);
    EXPECT_EQ(alone.back3->X, 500.0);
}
