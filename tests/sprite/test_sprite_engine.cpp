#include "PictureFixture.h"

#include "core/Numeric.h"
#include "platform/DirectDrawSurface.h"
#include "sprite/DXSpriteEngine.h"
#include "sprite/SpriteEngine.h"
#include "sprite/SpriteError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// A sprite that records its paints and moves into a shared log.
struct LogSprite : TSprite {
    std::vector<std::string>* Log = nullptr;
    std::string Tag;
    void Paint() override { Log->push_back("paint " + Tag); }
    void Advance(std::int32_t) override { Log->push_back("move " + Tag); }
};

struct EngineFixture : ::testing::Test {
    TSpriteEngine engine;
    TDirectDrawSurface surface{640, 480, TPixelFormat::Rgb888()};
    std::vector<std::string> log;

    LogSprite* Add(TSprite* parent, const std::string& tag, std::int32_t z = 0)
    {
        auto* s = TSprite::Create<LogSprite>(parent);
        s->Log = &log;
        s->Tag = tag;
        s->Width = s->Height = 10;
        s->SetZ(z);
        return s;
    }
};

std::vector<std::string> Tags(const TSprite& parent)
{
    std::vector<std::string> tags;
    for (TSprite* s : parent.DrawOrder())
        tags.push_back(static_cast<LogSprite*>(s)->Tag);
    return tags;
}
} // namespace

TEST_F(EngineFixture, EqualZSiblingsPaintNewestFirst)
{
    engine.SetSurface(&surface);
    Add(&engine, "a");
    Add(&engine, "b");
    Add(&engine, "c");
    engine.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"paint c", "paint b", "paint a"}));
    EXPECT_EQ(engine.PaintCount(), 3);
}

TEST_F(EngineFixture, NewSpriteEntersByZeroThenResortsOnZ)
{
    Add(&engine, "neg", -1);
    Add(&engine, "two", 2);
    Add(&engine, "zero", 0);
    auto* fresh = Add(&engine, "fresh");
    EXPECT_EQ(Tags(engine), (std::vector<std::string>{"neg", "fresh", "zero", "two"}));
    fresh->SetZ(2);
    EXPECT_EQ(Tags(engine), (std::vector<std::string>{"neg", "zero", "fresh", "two"}));
    // Setting the same Z keeps the place, even among equals.
    fresh->SetZ(2);
    EXPECT_EQ(Tags(engine), (std::vector<std::string>{"neg", "zero", "fresh", "two"}));
}

TEST_F(EngineFixture, ZComparesOverTheFullSignedRange)
{
    Add(&engine, "max", INT32_MAX);
    Add(&engine, "min", INT32_MIN);
    EXPECT_EQ(Tags(engine), (std::vector<std::string>{"min", "max"}));
}

TEST_F(EngineFixture, KillTwiceListsOnceAndKillOnEngineDoesNothing)
{
    auto* s = Add(&engine, "s");
    s->Kill();
    s->Kill();
    engine.Kill();
    EXPECT_EQ(engine.DeadList().size(), 1u);
    EXPECT_TRUE(s->Dead());
    engine.RemoveDead();
    EXPECT_EQ(engine.ChildCount(), 0);
    EXPECT_EQ(engine.SpriteCount(), 0);
}

TEST_F(EngineFixture, KillingParentAndChildFreesBothOnce)
{
    auto* parent = Add(&engine, "p");
    auto* child = Add(parent, "c");
    child->Kill();
    parent->Kill();
    EXPECT_EQ(engine.SpriteCount(), 2);
    engine.RemoveDead();
    EXPECT_TRUE(engine.DeadList().empty());
    EXPECT_EQ(engine.SpriteCount(), 0);
    EXPECT_EQ(engine.ChildCount(), 0);
}

TEST_F(EngineFixture, InvisibleHidesChildrenAndImmovableFreezesThem)
{
    engine.SetSurface(&surface);
    auto* parent = Add(&engine, "p");
    Add(parent, "c");
    parent->Visible = false;
    engine.Draw();
    EXPECT_TRUE(log.empty());
    parent->Visible = true;
    parent->Movable = false;
    engine.Move(1);
    EXPECT_TRUE(log.empty());
    parent->Movable = true;
    engine.Move(1);
    EXPECT_EQ(log, (std::vector<std::string>{"move p", "move c"}));
}

TEST_F(EngineFixture, ChildrenAreDrawnEvenWhenTheParentMissesTheSurface)
{
    engine.SetSurface(&surface);
    auto* parent = Add(&engine, "p");
    parent->X = -1000;
    auto* child = Add(parent, "c");
    child->X = 1000; // world X 0: on the surface
    engine.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"paint c"}));
    EXPECT_EQ(engine.PaintCount(), 1);
}

TEST_F(EngineFixture, NothingPaintsWithoutASurface)
{
    Add(&engine, "a");
    engine.Draw();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.PaintCount(), 0);
    EXPECT_EQ(engine.SurfaceRect(), TRect{});
}

TEST_F(EngineFixture, UnbindingKeepsTheLastSurfaceRect)
{
    engine.SetSurface(&surface);
    engine.SetSurface(nullptr);
    EXPECT_EQ(engine.SurfaceRect(), (TRect{0, 0, 640, 480}));
    EXPECT_EQ(engine.Width, 640);
    EXPECT_EQ(engine.Height, 480);
    Add(&engine, "a");
    engine.Draw();
    EXPECT_EQ(engine.PaintCount(), 1); // the rect stays; painting would go to no surface
}

TEST_F(EngineFixture, WorldPositionAddsTheChainOfParents)
{
    engine.X = -100;
    auto* child = Add(&engine, "c");
    child->X = 150;
    auto* grandchild = Add(child, "g");
    grandchild->X = 10;
    EXPECT_DOUBLE_EQ(child->WorldX(), 50);
    EXPECT_DOUBLE_EQ(grandchild->WorldX(), 60);
    EXPECT_EQ(grandchild->Engine(), &engine);
}

TEST_F(EngineFixture, ChildrenIndexErrorsAreDistinguishable)
{
    try {
        engine.Children(0);
        FAIL() << "no error";
    } catch (const ESpriteError& e) {
        EXPECT_EQ(e.Message(), "Index of the list exceeds the range. (0)");
    }
    Add(&engine, "a");
    EXPECT_THROW(engine.Children(1), EListError);
    EXPECT_THROW(engine.Children(-1), EListError);
}

namespace {
// Creates a new sibling under the engine during its own move, as the aircraft creates bullets.
struct Spawner : TSprite {
    std::vector<std::string>* Log = nullptr;
    void Advance(std::int32_t) override
    {
        auto* bullet = TSprite::Create<LogSprite>(Engine());
        bullet->Log = Log;
        bullet->Tag = "bullet";
    }
};
} // namespace

TEST_F(EngineFixture, SiblingCreatedDuringThePassMovesFromTheNextPass)
{
    auto* spawner = TSprite::Create<Spawner>(&engine);
    spawner->Log = &log;
    engine.Move(1);
    EXPECT_TRUE(log.empty());
    spawner->Movable = false;
    engine.Move(1);
    EXPECT_EQ(log, (std::vector<std::string>{"move bullet"}));
}

TEST_F(EngineFixture, SpriteCountFollowsCreationAndDestruction)
{
    EXPECT_EQ(engine.SpriteCount(), 0);
    auto* a = Add(&engine, "a");
    Add(a, "b");
    EXPECT_EQ(engine.SpriteCount(), 2);
    a->Free();
    EXPECT_EQ(engine.SpriteCount(), 0);
    EXPECT_EQ(engine.ChildCount(), 0);
    EXPECT_TRUE(engine.DrawOrder().empty());
}

// Movement walks the children in order of creation, depth first; drawing walks them by Z.
TEST_F(EngineFixture, MovementFollowsCreationOrderAndDrawingFollowsZ)
{
    engine.SetSurface(&surface);
    auto* high = Add(&engine, "high", 3);
    Add(high, "under high", -5);
    Add(&engine, "low", -1);
    Add(&engine, "middle", 1);
    engine.Move(1);
    EXPECT_EQ(
        log, (std::vector<std::string>{"move high", "move under high", "move low", "move middle"}));
    log.clear();
    engine.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"paint low", "paint middle", "paint high",
                                             "paint under high"}));
}

// Without a parent a sprite belongs to no engine and is owned by whoever made it.
TEST_F(EngineFixture, ASpriteMadeWithoutAParentIsOwnedByItsMaker)
{
    engine.SetSurface(&surface);
    std::unique_ptr<LogSprite> alone = TSprite::Create<LogSprite>(nullptr);
    alone->Log = &log;
    alone->Tag = "alone";
    alone->Width = alone->Height = 10;
    EXPECT_EQ(alone->Parent(), nullptr);
    EXPECT_EQ(alone->Engine(), nullptr);
    EXPECT_TRUE(alone->Movable);
    EXPECT_TRUE(alone->Visible);
    EXPECT_EQ(alone->Z(), 0);
    EXPECT_EQ(engine.SpriteCount(), 0);
    auto* child = Add(alone.get(), "child");
    EXPECT_EQ(child->Parent(), alone.get());
    EXPECT_EQ(child->Engine(), nullptr);
    EXPECT_EQ(engine.SpriteCount(), 0) << "not counted by any engine";
    alone->Kill(); // no engine to list it: nothing happens
    EXPECT_FALSE(alone->Dead());
    alone->Move(1);
    alone->Draw(); // nothing to paint on
    EXPECT_EQ(log, (std::vector<std::string>{"move alone", "move child"}));
    alone.reset();

    // A parent pointer that turns out null owns nothing: a clear error, no sprite.
    TSprite* none = nullptr;
    try {
        TSprite::Create<LogSprite>(none);
        FAIL() << "no error";
    } catch (const ESpriteError& e) {
        EXPECT_EQ(e.Message(), "Sprite has no parent to own it");
    }
    EXPECT_EQ(engine.SpriteCount(), 0);
}

// The form component binds the engine to the back surface while the display is open and lets
// go of it when the display closes, so nothing paints on a surface that is gone.
TEST(DXSpriteEngine, LetsGoOfTheSurfaceWhenTheDisplayCloses)
{
    TPictureWorld world; // an open 640 x 480 display
    auto component = std::make_unique<TDXSpriteEngine>(world.form.get());
    component->SetDXDraw(world.draw.get()); // attaching to an open display binds at once
    TSpriteEngine& engine = component->Engine();
    EXPECT_EQ(engine.Surface(), world.draw->BackSurface());
    EXPECT_EQ(engine.SurfaceRect(), (TRect{0, 0, 640, 480}));
    auto* sprite = TSprite::Create<TSprite>(&engine);
    sprite->Width = sprite->Height = 10;
    component->Draw();
    EXPECT_EQ(engine.PaintCount(), 1);

    world.form->DestroyHandle(); // the display closes
    EXPECT_FALSE(world.draw->Initialized());
    EXPECT_EQ(engine.Surface(), nullptr);
    EXPECT_EQ(engine.SurfaceRect(), (TRect{0, 0, 640, 480})) << "the last rectangle stays";
    EXPECT_EQ(component->DXDraw(), world.draw.get()) << "still attached to the closed display";
    // No drawing pass while the display is closed: a pass would count both sprites, as the
    // kept rectangle still holds them.
    auto* second = TSprite::Create<TSprite>(&engine);
    second->Width = second->Height = 10;
    component->Draw();
    EXPECT_EQ(engine.PaintCount(), 1);

    world.draw.reset(); // the display goes: the component detaches
    EXPECT_EQ(component->DXDraw(), nullptr);
}

TEST(WrapMod, MovesRemainderIntoRange)
{
    struct Case {
        int a, b, expected;
    };
    for (Case c : {Case{7, 5, 2}, Case{-1, 5, 4}, Case{-5, 5, 0}, Case{0, 3, 0}, Case{-7, 5, 3},
                   Case{INT32_MIN, 7, 5}})
        EXPECT_EQ(WrapMod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}
