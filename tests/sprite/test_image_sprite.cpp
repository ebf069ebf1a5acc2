/*
 * Tests how image sprites animate, place themselves, paint and collide. The fixture tests put
 * sprites into a headless world, then either compare the calls recorded by counting items or read
 * the pixels on the back surface. Plain image sprites are checked for centring, screen wrapping
 * and the pixel-exact pair test, Ex sprites for their choice of drawing operation and their
 * box-only pair test. Further tests call WrapModFloat and PixelsOverlap directly, the latter on
 * bare surfaces where locks and colour keys can be controlled. Loops that paint or collide free
 * their sprites after each case, so one case cannot disturb the next.
 */
#include "PictureFixture.h"

#include "core/Numeric.h"
#include "sprite/ImageSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {
// Inheriting the world makes engine, Back() and AddPicture usable by plain name in a test.
// GoogleTest builds a new fixture object per test, so no sprite or recorded call carries over.
struct ImageSprites : ::testing::Test, TPictureWorld {
    // A null image is allowed; several tests rely on it. Settings not passed here, such as
    // FirstPattern and PixelExact, keep the defaults of the sprite class.
    template <class Kind = TImageSprite>
    Kind* Add(TPictureCollectionItem* image, double x, double y, int width, int height)
    {
        auto* s = TSprite::Create<Kind>(&engine);
        s->Image = image;
        s->X = x;
        s->Y = y;
        s->Width = width;
        s->Height = height;
        return s;
    }

    // Every pixel of the back surface, to see whether a paint changed any.
    std::vector<std::uint32_t> BackPixels()
    {
        // Reading rows as 32-bit values relies on the world's default depth of 32. Going through
        // Row(y) keeps any padding between rows out of the result.
        std::vector<std::uint32_t> pixels;
        TPixelView v = Back().View();
        for (int y = 0; y < v.Height; ++y)
            for (int x = 0; x < v.Width; ++x)
                pixels.push_back(reinterpret_cast<const std::uint32_t*>(v.Row(y))[x]);
        return pixels;
    }
    // Converts the raw pixel back to a TColor, so it can be compared with clBlack or the colour a
    // paint function returned.
    TColor BackColor(int x, int y)
    {
        TPixelView v = Back().View();
        return Back().PixelToColor(reinterpret_cast<const std::uint32_t*>(v.Row(y))[x]);
    }
};

// Reduces the calls to their pattern numbers, for tests where the place does not matter.
std::vector<std::int32_t> Indexes(const TCountingItem& item)
{
    std::vector<std::int32_t> indexes;
    for (const TDrawCall& c : item.Calls)
        indexes.push_back(c.Index);
    return indexes;
}
} // namespace

TEST_F(ImageSprites, LoopingAnimationDrawsEachPatternItsShareOfTicks)
{
    auto& item = AddPicture<TCountingItem>(16, 16);
    auto* s = Add(&item, 0, 0, 16, 16);
    s->FrameCount = 4;
    s->LoopFrames = true;
    s->FrameSpeed = 0.5;
    s->FirstPattern = 2;
    std::vector<double> positions;
    // The move comes before the draw, so the first picture shown belongs to position 0.5, not 0.
    // Eight ticks of 0.5 make exactly one cycle of 4 frames, and the last tick wraps 4 to 0.
    for (int tick = 0; tick < 8; ++tick) {
        engine.Move(1);
        positions.push_back(s->FramePos);
        engine.Draw();
    }
    // Steps of 0.5 are exact in binary, so the doubles can be compared with plain equality.
    EXPECT_EQ(positions, (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3, 3.5, 0}));
    EXPECT_EQ(Indexes(item), (std::vector<std::int32_t>{2, 3, 3, 4, 4, 5, 5, 2}));
}

TEST_F(ImageSprites, AnimationStepsLoopOrStop)
{
    struct Case {
        const char* what;
        bool loop;
        std::int32_t frameCount;
        double pos, speed;
        std::int32_t moveCount;
        double wantPos, wantSpeed;
        std::int32_t wantPattern; // FirstPattern is 7
    };
    // A step adds speed times moveCount, then wraps or stops. Looping far backwards: 0 - 1.25 * 5
    // = -6.25, whose remainder by 4 is -2.25, moved up to 1.75, so pattern 7 + 1 = 8. Without
    // looping, reaching FrameCount holds the last frame and clears the speed: 3.9 + 0.2 = 4.1
    // becomes 3, pattern 10. With no frames the position is 0, not -1.
    const Case cases[] = {
        {"looping backwards wraps to the end", true, 4, 0, -0.5, 1, 3.5, -0.5, 10},
        {"looping without frames stays at 0", true, 0, 1.5, 0.7, 1, 0, 0.7, 7},
        {"looping several ticks at once", true, 4, 3.5, 0.5, 3, 1, 0.5, 8},
        {"looping far backwards", true, 4, 0, -1.25, 5, 1.75, -1.25, 8},
        {"stopping on the last frame", false, 4, 3.9, 0.2, 1, 3, 0, 10},
        {"stopping exactly at the end", false, 4, 3.5, 0.5, 1, 3, 0, 10},
        {"stopping on the first frame", false, 4, 0.2, -0.5, 1, 0, 0, 7},
        {"three ticks move three times the speed", false, 4, 0, 0.25, 3, 0.75, 0.25, 7},
        {"no frames and not looping stops at 0", false, 0, 0, 0.3, 1, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = Add(nullptr, 0, 0, 16, 16); // the animation needs no image
        s->LoopFrames = c.loop;
        s->FrameCount = c.frameCount;
        s->FramePos = c.pos;
        s->FrameSpeed = c.speed;
        s->FirstPattern = 7;
        // Called directly rather than through the engine, so moveCount can be chosen per case and
        // earlier sprites stay untouched.
        s->Advance(c.moveCount);
        EXPECT_DOUBLE_EQ(s->FramePos, c.wantPos);
        EXPECT_DOUBLE_EQ(s->FrameSpeed, c.wantSpeed);
        EXPECT_EQ(s->CurrentPattern(), c.wantPattern);
    }
}

TEST(WrapModFloatRoutine, MovesTheRemainderIntoTheCycle)
{
    struct Case {
        std::int32_t a;
        double x, want;
    };
    // The cycle length comes first, the value second. The remainder after truncated division keeps
    // the sign of the value, so a negative one is moved up by the cycle: -0.5 by 4 leaves -0.5,
    // which becomes 3.5. An exact multiple such as -3 by 3 gives 0, not 3.
    const Case cases[] = {
        {4, -0.5, 3.5}, {4, 5.5, 1.5},   {3, 7.25, 1.25},
        {3, -3, 0},     {0, -2.5, -2.5}, // no cycle: the value itself
        {-4, 5.5, 1.5},                  // trunc(5.5 / -4) = -1: 5.5 - 4
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WrapModFloat(c.a, c.x), c.want) << c.a << ", " << c.x;
}

TEST(WrapModFloatRoutine, HugeAndMissingValuesStayDefined)
{
    // Quotients beyond the 64-bit range: still a remainder inside the cycle.
    for (double x : {1e19, -1e19, 1e300, -1e300, 9.3e18 + 4096.0}) {
        const double r = WrapModFloat(7, x);
        // The range is half open: a result equal to the cycle length would name a frame past the
        // last one. The exact remainder is not asserted for values this large.
        EXPECT_GE(r, 0) << x;
        EXPECT_LT(r, 7) << x;
    }
    // NaN equals nothing, itself included, so isnan is the only way to check it. An infinite value
    // has no remainder and must give NaN too.
    EXPECT_TRUE(std::isnan(WrapModFloat(4, std::nan(""))));
    EXPECT_TRUE(std::isnan(WrapModFloat(4, INFINITY)));
}

TEST_F(ImageSprites, DrawRectCentresThePictureInTheBox)
{
    struct Case {
        int width, height;
        double x, y, cameraX;
        int wantLeft, wantTop;
    };
    // The position is truncated, then shifted by half the difference between box and picture. For
    // 20 wide at 100.7 that is 100 + (20 - 16) / 2 = 102; for 13 wide at 100 it is 100 - 1 = 99.
    // The camera is added before truncation: 100 - 40.5 = 59.5 gives 59, while truncating both
    // parts first would give 60.
    const Case cases[] = {
        {20, 20, 100.7, 50.2, 0, 102, 52},    {13, 13, 100, 50, 0, 99, 49},
        {20, 20, -100.7, -50.2, 0, -98, -48}, // truncation toward zero, then the shift
        {13, 13, -100, -50, 0, -101, -51},    // (13 - 16) div 2 = -1
        {17, 17, 30, 40, 0, 30, 40},          // (17 - 16) div 2 = 0
        {16, 16, 100, 40, -40.5, 59, 40},     // the camera moves the world position
    };
    auto& item = AddPicture<TCountingItem>(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.x << "," << c.y);
        engine.X = c.cameraX;
        auto* s = Add(&item, c.x, c.y, c.width, c.height);
        // Beyond the item's single pattern, but a counting item records any index, which shows
        // that the sprite passes the number on unchecked.
        s->FirstPattern = 3;
        const TRect r = s->DrawRect();
        EXPECT_EQ(r.Left, c.wantLeft);
        EXPECT_EQ(r.Top, c.wantTop);
        item.Calls.clear();
        s->Paint();
        EXPECT_EQ(item.Calls, (std::vector<TDrawCall>{DrawAt(c.wantLeft, c.wantTop, 3)}));
        s->Free();
    }
}

TEST_F(ImageSprites, PaintPutsThePicturesPixelsAtTheDrawRect)
{
    auto& item = AddPicture(16, 16);
    Back().Fill(0);
    Add(&item, 100.7, 50.2, 20, 20);
    engine.Draw();
    EXPECT_EQ(engine.PaintCount(), 1);
    // The 16 x 16 picture covers 102..117 by 52..67, so these are two opposite corners, and the
    // black checks lie one column outside on either side. A picture stretched to the 20 x 20 box
    // would fail them.
    EXPECT_EQ(BackColor(102, 52), Opaque(0, 0));
    EXPECT_EQ(BackColor(117, 67), Opaque(0, 0));
    EXPECT_EQ(BackColor(101, 52), clBlack);
    EXPECT_EQ(BackColor(118, 67), clBlack);
}

TEST_F(ImageSprites, ScreenWrapBringsTheSpriteBackAtTheOtherEdge)
{
    struct Case {
        bool wrap;
        double x, y;
        int wantLeft, wantTop;
    };
    // A wrapped place repeats after the surface size plus the sprite size: 640 + 16 = 656 across,
    // 480 + 16 = 496 down. Across, results run from -15 to 640, so 650 becomes -6, while -16, just
    // out of sight on the left, becomes 640. The fraction goes first: 1322.9 gives 1322 - 2 * 656
    // = 10.
    const Case cases[] = {
        {true, 650, 10, -6, 10},   {true, 700, 10, 44, 10},     {true, -10, 10, -10, 10},
        {true, 640, 10, 640, 10},  {true, -16, 10, 640, 10},    {true, -15, 10, -15, 10},
        {true, 10, 490, 10, -6},   {true, 10, -20, 10, 476},    {true, 1322.9, 10, 10, 10},
        {false, 650, 10, 650, 10}, {false, -20, -20, -20, -20},
    };
    auto& item = AddPicture<TCountingItem>(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.wrap ? " wrapped" : ""));
        auto* s = Add(&item, c.x, c.y, 16, 16);
        s->ScreenWrap = c.wrap;
        // The bounds themselves are wrapped, not just the drawing, so code working from the bounds
        // sees the sprite where it is shown.
        EXPECT_EQ(s->BoundsRect(), Bounds(c.wantLeft, c.wantTop, 16, 16));
        // One copy, at the wrapped place.
        item.Calls.clear();
        s->Paint();
        EXPECT_EQ(item.Calls, (std::vector<TDrawCall>{DrawAt(c.wantLeft, c.wantTop, 0)}));
        s->Free();
    }
}

TEST_F(ImageSprites, ExPaintChoosesScaledBlendedOrRotated)
{
    auto call = [](const char* op) {
        TDrawCall c;
        c.Op = op;
        c.Index = 1;
        return c;
    };
    // The box at (100.7, 50.2) sized 20 x 10, truncated to whole pixels. The blended calls copy
    // it, because only the operation and alpha differ.
    auto scaled = call("DrawScaled");
    scaled.Rect = {100, 50, 120, 60};
    auto blended = [&](std::int32_t alpha) {
        TDrawCall c = scaled;
        c.Op = "DrawBlended";
        c.Alpha = alpha;
        return c;
    };
    // Starts from an empty call rather than from scaled: a rotated draw records a centre point and
    // a size, and its Rect must stay zero to compare equal. The point is the middle of the box,
    // (100 + 120) / 2 = 110 and (50 + 60) / 2 = 55.
    auto rotated = [&](const char* op, std::int32_t angle, std::int32_t alpha) {
        TDrawCall c = call(op);
        c.X = 110;
        c.Y = 55;
        c.Width = 20;
        c.Height = 10;
        c.CenterX = c.CenterY = 0.5;
        c.Angle = angle;
        c.Alpha = alpha;
        return c;
    };
    struct Case {
        std::int32_t angle, alpha;
        TDrawCall want;
    };
    // A turn has 256 steps, so angles that are multiples of 256 take the unrotated path. Alpha 255
    // and above is opaque, making 254 the highest value that still blends. An opaque rotation
    // expects alpha 0 because DrawRotated takes none.
    const Case cases[] = {
        {0, 255, scaled},
        {256, 255, scaled}, // a whole turn is not a rotation
        {0, 300, scaled},   // above 255 is opaque
        {0, 128, blended(128)},
        {512, 0, blended(0)},
        {64, 128, rotated("DrawRotatedBlended", 64, 128)},
        {64, 255, rotated("DrawRotated", 64, 0)},
        {320, 300, rotated("DrawRotated", 320, 0)}, // the full angle is passed on
        {-192, 254, rotated("DrawRotatedBlended", -192, 254)},
    };
    auto& item = AddPicture<TCountingItem>(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " alpha " << c.alpha);
        auto* s = Add<TImageSpriteEx>(&item, 100.7, 50.2, 20, 10);
        s->FirstPattern = 1;
        s->Angle = c.angle;
        s->Alpha = c.alpha;
        item.Calls.clear();
        s->Paint();
        EXPECT_EQ(item.Calls, (std::vector<TDrawCall>{c.want}));
        s->Free();
    }
}

TEST_F(ImageSprites, ExPaintTruncatesTheCentreTowardZeroAndIgnoresWrapping)
{
    auto& item = AddPicture<TCountingItem>(16, 16);
    // The box runs from -15 to -5 and from -7 to -2, chosen so that the vertical middle is a
    // negative half, where truncating and rounding down differ (-4 against -5).
    auto* s = Add<TImageSpriteEx>(&item, -15, -7, 10, 5);
    s->Angle = 64;
    s->Paint();
    ASSERT_EQ(item.Calls.size(), 1u);
    EXPECT_EQ(item.Calls[0].X, -10); // (-15 + -5) div 2
    EXPECT_EQ(item.Calls[0].Y, -4);  // (-7 + -2) div 2 = -4.5, truncated toward zero

    // A plain image sprite with ScreenWrap would show at -6 here; this kind keeps its own place.
    // It is not rotated, so the rectangle is checked instead of the centre.
    auto* w = Add<TImageSpriteEx>(&item, 650, 10, 16, 16);
    w->ScreenWrap = true;
    item.Calls.clear();
    w->Paint();
    ASSERT_EQ(item.Calls.size(), 1u);
    EXPECT_EQ(item.Calls[0].Rect, Bounds(650, 10, 16, 16));
}

// Positions saturate at the 32-bit limits (an aircraft diving for ever); the far edges of every
// box then stay at the limit instead of overflowing.
TEST_F(ImageSprites, BoxesAtTheCoordinateLimitsKeepTheirFarEdgesAtTheLimit)
{
    // Held in 64 bits so that an edge plus a size cannot overflow before it is clamped. They are
    // static, so the lambda can use them without a capture.
    static constexpr std::int64_t lo = INT32_MIN, hi = INT32_MAX;
    auto held = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, lo, hi)); };
    struct Case {
        double x, y;
        int width, height;
    };
    // Sizes may be negative, which puts the far edge below the near one and tests the lower limit.
    // For 2147483637.9 the near edge truncates to 2147483637, and adding 20 is held at 2147483647,
    // leaving a box 10 wide.
    const Case cases[] = {
        {1e12, 1e12, 20, 20},
        {-1e12, -1e12, -20, -20},
        {2147483637.9, 5, 20, 20},
        {5, -2147483640.5, 20, -20},
        {-2147483640, 2147483646, -20, 20},
        {1e12, -1e12, INT32_MAX, INT32_MIN},
    };
    auto& item = AddPicture<TCountingItem>(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        // The position is clamped while still a double, then truncated; both limits are exact in a
        // double. The far edges below start from this held value, not from the original position.
        const std::int32_t left = held(static_cast<std::int64_t>(std::clamp<double>(c.x, lo, hi)));
        const std::int32_t top = held(static_cast<std::int64_t>(std::clamp<double>(c.y, lo, hi)));
        const TRect box{left, top, held(std::int64_t{left} + c.width),
                        held(std::int64_t{top} + c.height)};
        EXPECT_EQ(Bounds(left, top, c.width, c.height), box);

        auto* plain = TSprite::Create<TSprite>(&engine);
        plain->X = c.x;
        plain->Y = c.y;
        plain->Width = c.width;
        plain->Height = c.height;
        EXPECT_EQ(plain->BoundsRect(), box);

        auto* s = Add(&item, c.x, c.y, c.width, c.height);
        EXPECT_EQ(s->BoundsRect(), box);
        // The picture is centred in the box: the shift moves every edge, held at the limits.
        const std::int64_t dx = (std::int64_t{c.width} - 16) / 2;
        const std::int64_t dy = (std::int64_t{c.height} - 16) / 2;
        // Every edge is shifted and held separately, so the picture's rectangle can end up
        // narrower than the box: with x at 2147483637.9 it runs from 2147483639 to the limit, 8
        // wide.
        EXPECT_EQ(s->DrawRect(), (TRect{held(box.Left + dx), held(box.Top + dy),
                                        held(box.Right + dx), held(box.Bottom + dy)}));

        auto* ex = Add<TImageSpriteEx>(&item, c.x, c.y, c.width, c.height);
        item.Calls.clear();
        // Painted twice, unrotated and then rotated, so that both the box and its middle are
        // recorded.
        ex->Paint();
        ex->Angle = 64;
        ex->Paint();
        ASSERT_EQ(item.Calls.size(), 2u);
        EXPECT_EQ(item.Calls[0].Rect, box);
        // Left + Right can exceed 32 bits near the limits, so the middle is worked out in 64.
        EXPECT_EQ(item.Calls[1].X, (std::int64_t{box.Left} + box.Right) / 2);
        EXPECT_EQ(item.Calls[1].Y, (std::int64_t{box.Top} + box.Bottom) / 2);
        // A box pressed flat against a limit or with a negative size may not overlap even itself,
        // so the expected answer comes from OverlapRect instead of a plain true.
        EXPECT_EQ(ex->CollidesWith(*plain), OverlapRect(box, box));

        // The whole drawing pass over them stays defined too.
        engine.Draw();
        // At least the Ex sprite is painted, since its bounds are the whole surface; the others
        // may lie outside.
        EXPECT_GE(engine.PaintCount(), 1);
        plain->Free();
        s->Free();
        ex->Free();
    }
}

TEST_F(ImageSprites, ExIsPaintedWhereverItStands)
{
    auto& exItem = AddPicture<TCountingItem>(16, 16);
    auto& plainItem = AddPicture<TCountingItem>(16, 16);
    auto* far = Add<TImageSpriteEx>(&exItem, 100000, -50000, 16, 16);
    Add(&plainItem, 100000, -50000, 16, 16);
    // With the surface as its bounds, the sprite is not left out of the drawing pass for being far
    // away. The plain image sprite at the same place is, hence the paint count of 1.
    EXPECT_EQ(far->BoundsRect(), engine.SurfaceRect());
    for (int frame = 1; frame <= 2; ++frame) {
        engine.Draw();
        EXPECT_EQ(engine.PaintCount(), 1);
        // The calls are not cleared between frames, so the total equals the frame number.
        EXPECT_EQ(exItem.Calls.size(), static_cast<std::size_t>(frame));
        EXPECT_TRUE(plainItem.Calls.empty());
    }
}

TEST_F(ImageSprites, ExPairTestIsBoxOverlap)
{
    struct Case {
        double x, y;
        bool want;
    };
    // Boxes that only touch do not collide. Truncation decides the close ones: at -15.5 the box is
    // -15..1 and shares a column with 0..16, while at -16.5 it is -16..0 and merely touches. The
    // answer comes from the sprites' own boxes, not from BoundsRect(), which is the whole surface
    // for this kind and would make every case true.
    const Case cases[] = {
        {16, 0, false},    {0, 16, false},  {-16, 0, false},      {0, -16, false},
        {15.9, 0, true},   {0, 15.9, true}, {-15.5, -15.5, true}, // truncated to -15
        {-16.5, 0, false}, {8, 8, true},
    };
    // A fully key-coloured picture: PixelExact plays no part.
    auto& item = AddPicture(16, 16, 0, 0, [](int, int) { return clBlack; });
    auto* a = Add<TImageSpriteEx>(&item, 0, 0, 16, 16);
    // Set on both sprites because each is asked in turn. Were pixels compared, the overlapping
    // cases would come out false.
    a->PixelExact = true;
    for (const Case& c : cases) {
        auto* b = Add<TImageSpriteEx>(&item, c.x, c.y, 16, 16);
        b->PixelExact = true;
        EXPECT_EQ(a->CollidesWith(*b), c.want) << c.x << "," << c.y;
        EXPECT_EQ(b->CollidesWith(*a), c.want) << c.x << "," << c.y;
        b->Free();
    }
}

TEST_F(ImageSprites, ExPairTestUsesTheOthersBoundsForOtherKinds)
{
    // No image is needed: this pair test looks at boxes alone.
    auto* a = Add<TImageSpriteEx>(nullptr, 0, 0, 16, 16);
    auto* plain = TSprite::Create<TSprite>(&engine);
    plain->X = 16;
    plain->Width = plain->Height = 16;
    EXPECT_FALSE(a->CollidesWith(*plain));
    plain->X = 10;
    EXPECT_TRUE(a->CollidesWith(*plain));
    // A wrapping image sprite at 650 has its bounds at -6, which touch the Ex box.
    auto* wrapped = Add(nullptr, 650, 0, 16, 16);
    // With wrapping, the other box is -6..10 and overlaps 0..16; without it the box stays at
    // 650..666.
    wrapped->ScreenWrap = true;
    EXPECT_TRUE(a->CollidesWith(*wrapped));
    wrapped->ScreenWrap = false;
    EXPECT_FALSE(a->CollidesWith(*wrapped));
}

TEST_F(ImageSprites, PairTestFallsBackToTheBaseAnswer)
{
    auto& item = AddPicture(16, 16);
    auto* a = Add(&item, 0, 0, 16, 16);
    auto* far = Add(&item, 300, 300, 16, 16);
    auto* plain = TSprite::Create<TSprite>(&engine);
    // Not pixel-exact: true even far apart.
    EXPECT_TRUE(a->CollidesWith(*far));
    a->PixelExact = true;
    // Only the sprite being asked has PixelExact set; the flag on the other one is not needed for
    // pixels to decide.
    EXPECT_FALSE(a->CollidesWith(*far));
    EXPECT_TRUE(a->CollidesWith(*plain)); // not an image sprite
    auto* blank = Add(nullptr, 300, 300, 16, 16);
    EXPECT_TRUE(a->CollidesWith(*blank)); // the other has no image
    // Even with the flag set, a missing image on either side leads back to the base answer, which
    // is true at any distance.
    blank->PixelExact = true;
    EXPECT_TRUE(blank->CollidesWith(*a)); // this one has no image
}

TEST_F(ImageSprites, WithoutAnImageNothingIsDrawn)
{
    // A colour other than black, so that a stray black paint would show up in the comparison as
    // well.
    Back().Fill(Back().MatchColor(RGBColor(1, 2, 3)));
    const auto before = BackPixels();
    auto* s = Add(nullptr, 10, 10, 16, 16);
    auto* ex = Add<TImageSpriteEx>(nullptr, 10, 10, 16, 16);
    ex->Angle = 64;
    ex->Alpha = 100;
    // Without a picture there is no size to centre, so the rectangle is the unshifted box.
    EXPECT_EQ(s->DrawRect(), s->BoundsRect());
    engine.Draw();
    // Both sprites are still visited and counted; it is their Paint that leaves the surface alone.
    EXPECT_EQ(engine.PaintCount(), 2);
    EXPECT_EQ(BackPixels(), before);
}

TEST_F(ImageSprites, PatternsOutsideTheItemDrawNothing)
{
    auto& item = AddPicture(16, 16);
    Back().Fill(0);
    const auto before = BackPixels();
    auto* s = Add(&item, 10, 10, 16, 16);
    // One index past the end here and one below zero on the Ex sprite. Sprites pass such numbers
    // on, so this checks that a real item ignores them.
    s->FirstPattern = 1; // the item has one pattern
    auto* ex = Add<TImageSpriteEx>(&item, 40, 10, 16, 16);
    ex->FirstPattern = -1;
    engine.Draw();
    EXPECT_EQ(BackPixels(), before);
}

namespace {
// Pixel tests at the display depths: a 32 x 16 picture cut into two 16 x 16 patterns, pattern 0
// opaque in its left half only and pattern 1 in its right half only; the rest is the key.
struct PixelPairs : ::testing::TestWithParam<int> {
    // GoogleTest sets the parameter before it builds the fixture, so GetParam() may be used in a
    // member initialiser.
    TPictureWorld world{GetParam()};
};

// x runs over the whole picture, not over one pattern: 0..7 is the left half of pattern 0, and
// 24..31 is local 8..15 of pattern 1.
TColor HalfOpaque(int x, int)
{
    return (x < 8 || x >= 24) ? RGBColor(250, 250, 250) : clBlack;
}
} // namespace

TEST_P(PixelPairs, OpaquePixelsMustMeet)
{
    struct Case {
        const char* what;
        int patternA, sizeA;
        double ax, ay;
        int patternB;
        double bx, by;
        bool otherItem;
        bool want;
    };
    // Pattern 0 at 100 is opaque in columns 100..107. A second one at 107 shares column 107; at
    // 108 the boxes still overlap by 8 columns, but no opaque pixels meet. Pattern 1 at 92 is
    // opaque in 100..107 and so meets the first. The 20 x 20 box at 98 centres its picture at 100,
    // giving the same two limits.
    const Case cases[] = {
        {"same pattern, same place", 0, 16, 100, 100, 0, 100, 100, false, true},
        {"each opaque half on the other's key", 0, 16, 100, 100, 1, 100, 100, false, false},
        {"right halves meet", 1, 16, 100, 100, 1, 100, 100, false, true},
        {"shifted so the halves meet", 0, 16, 100, 100, 1, 92, 100, false, true},
        {"one column shared", 0, 16, 100, 100, 0, 107, 100, false, true},
        {"boxes overlap, opaque pixels do not", 0, 16, 100, 100, 0, 108, 100, false, false},
        {"side by side", 0, 16, 100, 100, 0, 116, 100, false, false},
        {"side by side, opaque edges adjacent", 1, 16, 100, 100, 0, 116, 100, false, false},
        {"one row shared", 0, 16, 100, 100, 0, 100, 115, false, true},
        {"one above the other", 0, 16, 100, 100, 0, 100, 116, false, false},
        {"patterns of two items", 0, 16, 100, 100, 0, 100, 100, true, true},
        {"two items, halves apart", 0, 16, 100, 100, 1, 100, 100, true, false},
        {"centred in a larger box", 0, 20, 98, 98, 0, 107, 100, false, true},
        {"centred in a larger box, apart", 0, 20, 98, 98, 0, 108, 100, false, false},
    };
    auto& item = world.AddPicture(32, 16, 16, 16, HalfOpaque);
    auto& other = world.AddPicture(32, 16, 16, 16, HalfOpaque);
    ASSERT_EQ(item.PatternCount(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = TSprite::Create<TImageSprite>(&world.engine);
        auto* b = TSprite::Create<TImageSprite>(&world.engine);
        a->Image = &item;
        b->Image = c.otherItem ? &other : &item;
        // Both need the flag, because the question is asked in both directions and must get the
        // same answer.
        a->PixelExact = b->PixelExact = true;
        a->FirstPattern = c.patternA;
        b->FirstPattern = c.patternB;
        a->X = c.ax;
        a->Y = c.ay;
        b->X = c.bx;
        b->Y = c.by;
        a->Width = a->Height = c.sizeA;
        b->Width = b->Height = 16;
        EXPECT_EQ(a->CollidesWith(*b), c.want);
        EXPECT_EQ(b->CollidesWith(*a), c.want);
        // Whatever the answer, no surface may stay locked, including when a meeting pixel is found
        // early.
        for (const auto& s : item.Surfaces())
            EXPECT_FALSE(s->Locked());
        for (const auto& s : other.Surfaces())
            EXPECT_FALSE(s->Locked());
        a->Free();
        b->Free();
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayDepths, PixelPairs, ::testing::Values(16, 24, 32));

namespace {
// Two 16 x 16 surfaces of one format, all key-coloured, and a pixel value that differs from
// the key only in the pixel's highest byte, so every byte of a pixel must be read.
struct DepthCase {
    TPixelFormat format;
    std::uint32_t key, opaque;
};

struct SurfacePair {
    TDirectDrawSurface s1, s2;
    explicit SurfacePair(const DepthCase& d) : s1(16, 16, d.format), s2(16, 16, d.format)
    {
        for (TDirectDrawSurface* s : {&s1, &s2}) {
            s->Fill(d.key);
            s->SetColorKey(d.key);
        }
    }
};

// Right and bottom are exclusive, so this is a full 16 x 16 surface used as one pattern.
const TRect kWhole{0, 0, 16, 16};
} // namespace

TEST(PixelsOverlapRoutine, ComparesPixelsAtEveryDepth)
{
    const DepthCase depths[] = {
        {TPixelFormat::Indexed8(), 0x10, 0x11},
        {TPixelFormat::Rgb565(), 0x0010, 0x0110},
        {TPixelFormat::Rgb24(), 0x000010, 0x010010},
        {TPixelFormat::Rgb888(), 0x00000010, 0x01000010},
    };
    for (const DepthCase& d : depths) {
        SCOPED_TRACE(testing::Message() << d.format.BitCount << " bits");
        // The first picture stays at (0, 0) and the second goes to (x2, y2). Passing second
        // replaces s2, so both patterns can come from one surface. Locks are checked after every
        // call.
        auto check = [&](SurfacePair& p, const TRect& r1, const TRect& r2, int x2, int y2,
                         bool want, TDirectDrawSurface* second = nullptr) {
            TDirectDrawSurface* s2 = second ? second : &p.s2;
            EXPECT_EQ(PixelsOverlap(&p.s1, s2, r1, r2, 0, 0, x2, y2), want)
                << "at " << x2 << "," << y2;
            EXPECT_FALSE(p.s1.Locked());
            EXPECT_FALSE(p.s2.Locked());
        };
        {
            SurfacePair p(d);
            check(p, kWhole, kWhole, 0, 0, false); // all key on both
            p.s1.FillRect(Bounds(3, 4, 1, 1), d.opaque);
            check(p, kWhole, kWhole, 0, 0, false); // opaque on one only
            p.s2.FillRect(Bounds(3, 4, 1, 1), d.opaque);
            check(p, kWhole, kWhole, 0, 0, true);
            // One step to the right puts the second opaque pixel at (4, 4), beside the first at
            // (3, 4).
            check(p, kWhole, kWhole, 1, 0, false);
        }
        {
            SurfacePair p(d);
            p.s1.FillRect(Bounds(15, 15, 1, 1), d.opaque);
            p.s2.FillRect(Bounds(0, 0, 1, 1), d.opaque);
            // At (15, 15) the second picture's pixel (0, 0) falls on the first one's (15, 15). One
            // step further the rectangles only touch. From the other side they share just the
            // pixel (0, 0) of the first picture, which is key-coloured.
            check(p, kWhole, kWhole, 15, 15, true); // the one corner pixel in common
            check(p, kWhole, kWhole, 16, 15, false);
            check(p, kWhole, kWhole, 15, 16, false);
            // And the other way round: the second picture up and to the left.
            check(p, kWhole, kWhole, -15, -15, false);
        }
        {
            // Two patterns of one surface, read through one lock: the right half at (0, 0)
            // and the left half placed 2 or 3 pixels further right.
            SurfacePair p(d);
            p.s1.FillRect(Bounds(12, 5, 1, 1), d.opaque); // right half, local (4, 5)
            p.s1.FillRect(Bounds(2, 5, 1, 1), d.opaque);  // left half, local (2, 5)
            const TRect right{8, 0, 16, 16}, left{0, 0, 8, 16};
            // The left half's pixel lands at 2 + 2 = 4 in row 5, exactly on the right half's. An
            // offset of 3 puts it at column 5, and moving down by 1 puts it in row 6.
            check(p, right, left, 2, 0, true, &p.s1);
            check(p, right, left, 3, 0, false, &p.s1);
            check(p, right, left, 2, 1, false, &p.s1);
        }
    }
}

TEST(PixelsOverlapRoutine, EachSurfaceIsReadAgainstItsOwnKey)
{
    // s1 is opaque everywhere; s2 shows only its own key, which is s1's opaque value.
    TDirectDrawSurface s1(16, 16, TPixelFormat::Rgb888()), s2(16, 16, TPixelFormat::Rgb888());
    s1.SetColorKey(0x000000);
    s1.Fill(0x00FF00);
    s2.SetColorKey(0x00FF00);
    s2.Fill(0x00FF00);
    // Reading both surfaces against s1's key would count all of s2 as opaque and answer true. Both
    // argument orders are tried, so neither surface's key can stand in for the other's.
    EXPECT_FALSE(PixelsOverlap(&s1, &s2, kWhole, kWhole, 0, 0, 0, 0));
    EXPECT_FALSE(PixelsOverlap(&s2, &s1, kWhole, kWhole, 0, 0, 0, 0));
    s2.FillRect(Bounds(5, 5, 1, 1), 0x000000); // s1's key is opaque on s2
    EXPECT_TRUE(PixelsOverlap(&s1, &s2, kWhole, kWhole, 0, 0, 0, 0));
}

TEST(PixelsOverlapRoutine, DifferentDepthsAnswerTrue)
{
    TDirectDrawSurface s1(16, 16, TPixelFormat::Rgb565()), s2(16, 16, TPixelFormat::Rgb888());
    s1.Fill(0);
    s2.Fill(0);
    s1.SetColorKey(0);
    s2.SetColorKey(0);
    // Both surfaces show nothing but their key, so comparing pixels would give false; true means
    // that overlapping rectangles settle it when the formats differ.
    EXPECT_TRUE(PixelsOverlap(&s1, &s2, kWhole, kWhole, 0, 0, 4, 4));
    EXPECT_FALSE(s1.Locked());
    EXPECT_FALSE(s2.Locked());
    // Apart, the rectangles decide before any pixel is read.
    EXPECT_FALSE(PixelsOverlap(&s1, &s2, kWhole, kWhole, 0, 0, 16, 0));
}

TEST(PixelsOverlapRoutine, AFailedLockAnswersFalseAndReleasesTheOther)
{
    const DepthCase d{TPixelFormat::Rgb888(), 0, 0xFFFFFF};
    SurfacePair p(d);
    p.s1.Fill(d.opaque);
    p.s2.Fill(d.opaque);
    // Everything is opaque and overlapping, so the same placement answers true while locks
    // succeed. The false answers below can then be put down to the failed locks.
    ASSERT_TRUE(PixelsOverlap(&p.s1, &p.s2, kWhole, kWhole, 0, 0, 0, 0));

    // Locks fail for a region outside its surface (a pattern rectangle that does not fit),
    // so nothing beyond the pixels is read: the first lock failing, the second failing after
    // the first succeeded (which must be given back), and one shared lock failing.
    EXPECT_FALSE(PixelsOverlap(&p.s1, &p.s2, {10, 10, 26, 26}, kWhole, 0, 0, 0, 0));
    EXPECT_FALSE(p.s2.Locked());
    EXPECT_FALSE(PixelsOverlap(&p.s1, &p.s2, kWhole, {10, 10, 26, 26}, 0, 0, 0, 0));
    EXPECT_FALSE(p.s1.Locked());
    EXPECT_FALSE(PixelsOverlap(&p.s1, &p.s1, kWhole, {-4, 0, 12, 16}, 0, 0, 0, 0));
    EXPECT_FALSE(p.s1.Locked());
    EXPECT_FALSE(p.s2.Locked());
}

TEST(PixelsOverlapRoutine, WithoutSurfacesTheRectanglesDecide)
{
    TDirectDrawSurface s(16, 16, TPixelFormat::Rgb888());
    // With a surface missing there are no pixels to compare, so overlapping rectangles are enough
    // for true.
    EXPECT_TRUE(PixelsOverlap(nullptr, &s, kWhole, kWhole, 0, 0, 8, 8));
    EXPECT_TRUE(PixelsOverlap(&s, nullptr, kWhole, kWhole, 0, 0, -8, 8));
    EXPECT_FALSE(PixelsOverlap(nullptr, &s, kWhole, kWhole, 0, 0, 16, 8));
    EXPECT_FALSE(PixelsOverlap(nullptr, nullptr, TRect{}, kWhole, 0, 0, 0, 0)); // empty pattern
    // Positions at opposite ends of the coordinate range are simply far apart.
    EXPECT_FALSE(PixelsOverlap(&s, &s, kWhole, kWhole, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    // The positions are 4294967295 apart. In 32 bits that difference would wrap to -1 and pass for
    // two pictures almost on top of each other.
    EXPECT_FALSE(PixelsOverlap(&s, &s, kWhole, kWhole, INT_MAX, 0, INT_MIN, 0));
}
