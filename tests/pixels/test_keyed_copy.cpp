/*
 * Checks the keyed copy and the keyed stretch against plain per-pixel loops, comparing whole
 * buffers so that a stray write into the guard border counts as a failure too. A scene supplies
 * one random destination and one source of keyed and opaque runs. Each table case copies the
 * destination, draws the expected picture once with a reference loop, then repeats the draw with
 * the kernels at each SIMD level the CPU offers. Run caches are passed in fresh or kept across
 * calls, since a reused cache must give the same picture as none. The smaller tests pin down edge
 * clipping, key handling, cache rebuilding and refused input with hand-made values.
 */
#include "pixels/KeyedCopy.h"

#include "pixels/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace pixeltest;

namespace {

// The keyed one-to-one copy pixel by pixel: each pixel of srcRect that exists in the source and
// lands inside the destination.
void ReferenceCopy(const TPixelView& dest, int x, int y, const TPixelView& source,
                   const TRect& srcRect, bool keyed)
{
    // The loops walk the whole source rectangle and drop pixels one at a time, so clipping needs
    // no arithmetic of its own that could share a mistake with the kernel.
    for (std::int64_t sy = srcRect.Top; sy < srcRect.Bottom; ++sy)
        for (std::int64_t sx = srcRect.Left; sx < srcRect.Right; ++sx) {
            // Computed in 64 bits so that extreme positions cannot wrap. With x = -5 and Left = 0,
            // source column 5 lands on destination column 0.
            const std::int64_t dx = x + (sx - srcRect.Left), dy = y + (sy - srcRect.Top);
            if (sx < 0 || sy < 0 || sx >= source.Width || sy >= source.Height || dx < 0 || dy < 0 ||
                dx >= dest.Width || dy >= dest.Height)
                continue;
            // Alpha 255 makes ReferencePut store the sample unchanged, so bits outside the colour
            // masks are expected to be copied as well.
            ReferencePut(dest, dx, dy, GetPixel(source, sx, sy), source, keyed, 255);
        }
}

// Expected result of a stretch: each destination pixel takes the source pixel found by stepping in
// 16.16 fixed point, without filtering.
void ReferenceStretch(const TPixelView& dest, const TRect& d, const TPixelView& source,
                      const TRect& s, bool keyed)
{
    // A source rectangle that leaves the source refuses the whole stretch, whereas ReferenceCopy
    // clips it. Returning on empty rectangles also keeps the divisions below from dividing by
    // zero.
    if (d.IsEmpty() || s.IsEmpty() || s.Left < 0 || s.Top < 0 || s.Right > source.Width ||
        s.Bottom > source.Height)
        return;
    // The step is rounded down, so the last column stays inside the source rectangle. For 54
    // source columns over 90 the step is 39321, and offset 89 gives 89 x 39321 >> 16 = 53, the
    // last one.
    const std::int64_t stepX = std::int64_t{s.Width()} * 65536 / (std::int64_t{d.Right} - d.Left);
    const std::int64_t stepY = std::int64_t{s.Height()} * 65536 / (std::int64_t{d.Bottom} - d.Top);
    // Only the loop bounds are clipped; offsets are still measured from the unclipped d.Left and
    // d.Top. A rectangle starting at -20 with a 1:1 step therefore shows source column 20 at x =
    // 0.
    for (std::int64_t y = std::max(d.Top, 0); y < std::min(d.Bottom, dest.Height); ++y)
        for (std::int64_t x = std::max(d.Left, 0); x < std::min(d.Right, dest.Width); ++x)
            ReferencePut(dest, x, y,
                         GetPixel(source, s.Left + (((x - d.Left) * stepX) >> 16),
                                  s.Top + (((y - d.Top) * stepY) >> 16)),
                         source, keyed, 255);
}

// Rows of keyed and opaque runs of every length from 1 to 70, some rows all keyed or all
// opaque, so the run cache makes solid and mixed stretches and long gaps.
void FillPatchy(const TPixelView& v, std::mt19937& random)
{
    const std::uint32_t key = v.ColorKey;
    const std::uint32_t colour = ColourBits(v.Format, 0xFFFFFFFFu);
    for (int y = 0; y < v.Height; ++y) {
        // Kind 0 makes the row all keyed and kind 1 all opaque; the other three alternate runs.
        const int kind = static_cast<int>(random() % 5);
        bool opaque = random() % 2 == 0;
        int left = static_cast<int>(random() % 70) + 1;
        for (int x = 0; x < v.Width; ++x, --left) {
            if (left == 0) {
                opaque = !opaque;
                // Later opaque runs are 1 to 70 pixels long and later keyed runs 1 to 20; only a
                // row's first run may be keyed for up to 70.
                left = static_cast<int>(random() % (opaque ? 70 : 20)) + 1;
            }
            std::uint32_t p = static_cast<std::uint32_t>(random());
            const bool isOpaque = kind == 0 ? false : kind == 1 ? true : opaque;
            if (isOpaque) {
                // A random pixel may hit the key by chance, which would break the opaque run.
                // ANDing the mask with its negation isolates its lowest set bit: 0x00FFFFFF gives
                // 1.
                if (ColourBits(v.Format, p) == ColourBits(v.Format, key))
                    p ^= colour & (0u - colour); // flip the lowest colour bit
            } else {
                // Only the colour bits take the key; the remaining bits stay random, so a kernel
                // comparing whole pixels would miss these.
                p = (p & ~colour) | (key & colour);
            }
            PutPixel(v, x, y, p);
        }
    }
}

// Destination and source for one format, reproducible from the seed. Random must stay declared
// before the surfaces, because members are initialised in declaration order and both surfaces draw
// their bytes from it.
struct TCopyScene {
    std::mt19937 Random;
    TGuardedSurface Dest, Source;

    TCopyScene(const TPixelFormat& format, std::uint32_t seed)
        : Random(seed), Dest(60, 40, format, Random), Source(90, 30, format, Random)
    {
        // The key has to be set before FillPatchy, which reads it from the view to decide which
        // pixels are keyed.
        Source.View.ColorKey = static_cast<std::uint32_t>(Random());
        FillPatchy(Source.View, Random);
    }
};

} // namespace

// Positions at and beyond every edge, source rectangles inside, partly outside and wholly
// outside the source: uncached, through fresh runs and through runs reused from call to call,
// at every SIMD level, all equal to the reference, guard bytes included.
TEST(KeyedCopy, MatchesReferenceOverTable)
{
    // The source is 90 x 30 and the destination 60 x 40, so -89 leaves one column visible and -95
    // none; likewise 59 shows one column and 60 none, and rows -29 and 39 show one row.
    const int positions[][2] = {{5, 5},   {0, 0},   {-5, 3},  {-89, 3}, {-95, 3},
                                {30, 3},  {59, 3},  {60, 3},  {10, -4}, {10, -29},
                                {10, 25}, {10, 39}, {10, 40}, {-7, -9}, {50, 33}};
    const TRect srcRects[] = {{0, 0, 90, 30},    {7, 3, 61, 20},  {-6, -2, 40, 10},
                              {80, 25, 100, 40}, {-10, 0, -1, 5}, {5, 5, 5, 9}};
    std::uint32_t seed = 1;
    int drawn = 0, cases = 0;
    for (const TFormatCase& format : Formats()) {
        for (const bool keyed : {true, false}) {
            TCopyScene scene(format.Format, ++seed);
            // Lives as long as the scene, so the same cache serves every rectangle, position and
            // SIMD level of one source.
            TKeyedRuns reused;
            for (const TRect& srcRect : srcRects)
                for (const auto& position : positions) {
                    // Copying a surface points its view at its own buffer, so drawing here leaves
                    // scene.Dest as the common starting picture.
                    TGuardedSurface expected = scene.Dest;
                    ReferenceCopy(expected.View, position[0], position[1], scene.Source.View,
                                  srcRect, keyed);
                    ++cases;
                    // Counts cases where the reference changed something, so the test cannot pass
                    // merely because nothing was drawn.
                    drawn += expected.Buffer != scene.Dest.Buffer;
                    ForEachSimdLevel([&](TSimdLevel level) {
                        TGuardedSurface plain = scene.Dest, fresh = scene.Dest, cached = scene.Dest;
                        TKeyedRuns runs;
                        KeyedCopy(plain.View, position[0], position[1], scene.Source.View, srcRect,
                                  keyed);
                        KeyedCopy(fresh.View, position[0], position[1], scene.Source.View, srcRect,
                                  keyed, runs);
                        KeyedCopy(cached.View, position[0], position[1], scene.Source.View, srcRect,
                                  keyed, reused);
                        const auto where = [&] {
                            return ::testing::Message()
                                   << "format " << format.Name << " keyed " << keyed << " at "
                                   << position[0] << "," << position[1] << " src " << srcRect.Left
                                   << "," << srcRect.Top << " simd " << int(level);
                        };
                        // A failed ASSERT returns only from this lambda, so ForEachSimdLevel still
                        // goes on and restores the best level.
                        ASSERT_EQ(plain.Buffer, expected.Buffer) << where();
                        ASSERT_EQ(fresh.Buffer, expected.Buffer) << where();
                        ASSERT_EQ(cached.Buffer, expected.Buffer) << where();
                    });
                }
        }
    }
    // Two of the source rectangles and several positions rightly draw nothing.
    EXPECT_GT(drawn, cases / 3);
}

TEST(KeyedCopy, StretchMatchesReferenceOverTable)
{
    const TRect destRects[] = {
        Bounds(3, 4, 90, 30),    Bounds(-20, -5, 90, 30), Bounds(0, 0, 60, 40),
        Bounds(-31, 7, 200, 13), Bounds(55, 35, 44, 17),  Bounds(10, 10, 1, 1),
        Bounds(5, 5, 7, 100),    {20, 20, 10, 30},        Bounds(60, 0, 5, 5)};
    // The third rectangle sticks out by one column and must be refused whole. The last is a single
    // pixel, which has to fill the entire destination rectangle.
    const TRect srcRects[] = {{0, 0, 90, 30}, {7, 3, 61, 20}, {-1, 0, 10, 10}, {89, 29, 90, 30}};
    std::uint32_t seed = 500;
    for (const TFormatCase& format : Formats())
        for (const bool keyed : {true, false}) {
            TCopyScene scene(format.Format, ++seed);
            // Shared by all destination sizes and source rectangles of the scene, so runs must not
            // depend on the scale they were first used with.
            TKeyedRuns runs;
            for (const TRect& destRect : destRects)
                for (const TRect& srcRect : srcRects) {
                    TGuardedSurface expected = scene.Dest;
                    ReferenceStretch(expected.View, destRect, scene.Source.View, srcRect, keyed);
                    ForEachSimdLevel([&](TSimdLevel level) {
                        TGuardedSurface plain = scene.Dest, cached = scene.Dest;
                        KeyedStretchCopy(plain.View, destRect, scene.Source.View, srcRect, keyed);
                        KeyedStretchCopy(cached.View, destRect, scene.Source.View, srcRect, keyed,
                                         runs);
                        ASSERT_EQ(plain.Buffer, expected.Buffer)
                            << format.Name << " dest " << destRect.Left << "," << destRect.Top
                            << " simd " << int(level);
                        ASSERT_EQ(cached.Buffer, expected.Buffer) << format.Name;
                    });
                }
        }
}

TEST(KeyedCopy, LeftOfTheEdgeCopiesTheRemainingColumnsAndAtTheRightEdgeNothing)
{
    std::mt19937 random(3);
    TGuardedSurface source(16, 4, TPixelFormat::Rgb888(), random);
    TGuardedSurface dest(40, 10, TPixelFormat::Rgb888(), random);
    const TGuardedSurface start = dest;
    KeyedCopy(dest.View, -5, 2, source.View, {0, 0, 16, 4}, false);
    // Of 16 columns placed at -5, source columns 5 to 15 remain and fill destination columns 0 to
    // 10; column 11 must keep its old value.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(GetPixel(dest.View, x, 2 + y), GetPixel(source.View, 5 + x, y));
    EXPECT_EQ(GetPixel(dest.View, 11, 2), GetPixel(start.View, 11, 2));

    TGuardedSurface untouched = start;
    KeyedCopy(untouched.View, 40, 2, source.View, {0, 0, 16, 4}, false);
    EXPECT_EQ(untouched.Buffer, start.Buffer);
}

TEST(KeyedCopy, KeyColourSkippedOnlyWhenKeyed)
{
    std::mt19937 random(4);
    TGuardedSurface source(2, 1, TPixelFormat::Rgb565(), random);
    source.View.ColorKey = 0x1234;
    PutPixel(source.View, 0, 0, 0x1234);
    PutPixel(source.View, 1, 0, 0x4321);
    for (const bool keyed : {true, false}) {
        TGuardedSurface a(2, 1, TPixelFormat::Rgb565(), random);
        // All three start from the same background, so one saved value serves to check the skipped
        // pixel in each.
        TGuardedSurface b = a, c = a;
        const std::uint32_t old = GetPixel(a.View, 0, 0);
        TKeyedRuns runs;
        KeyedCopy(a.View, 0, 0, source.View, {0, 0, 2, 1}, keyed);
        KeyedCopy(b.View, 0, 0, source.View, {0, 0, 2, 1}, keyed, runs);
        KeyedStretchCopy(c.View, {0, 0, 2, 1}, source.View, {0, 0, 2, 1}, keyed);
        for (TGuardedSurface* s : {&a, &b, &c}) {
            EXPECT_EQ(GetPixel(s->View, 0, 0), keyed ? old : 0x1234u);
            EXPECT_EQ(GetPixel(s->View, 1, 0), 0x4321u);
        }
    }
}

// The runs follow a changed key, view or size by themselves; changed pixels need Invalidate,
// and until then the copy stays inside its rectangles.
TEST(KeyedCopy, RunsRebuildOnChangeAndAfterInvalidate)
{
    std::mt19937 random(5);
    TGuardedSurface source(90, 30, TPixelFormat::Rgb888(), random);
    source.View.ColorKey = 0x00ABCDEF;
    FillPatchy(source.View, random);
    const TGuardedSurface start(60, 40, TPixelFormat::Rgb888(), random);
    TPixelView view = source.View;
    TKeyedRuns runs;
    // Captures view by reference, so each call sees the changes made to it below, while runs
    // carries over from the previous call.
    const auto check = [&](const char* what) {
        TGuardedSurface got = start, expected = start;
        KeyedCopy(got.View, -3, 4, view, {0, 0, 90, 30}, true, runs);
        ReferenceCopy(expected.View, -3, 4, view, {0, 0, 90, 30}, true);
        EXPECT_EQ(got.Buffer, expected.Buffer) << what;
    };
    check("first");
    EXPECT_TRUE(runs.Valid());

    // Taking the key from the picture guarantees that at least one pixel matches it.
    view.ColorKey = GetPixel(view, 40, 10); // a different key: rebuilt
    check("new key");

    TGuardedSurface copy = source; // the same pixels at another address: rebuilt
    // Carrying the current key over leaves the address as the only change. The old buffer is then
    // refilled, so reading from it would show up as wrong pixels.
    copy.View.ColorKey = view.ColorKey;
    FillPatchy(source.View, random);
    view = copy.View;
    check("new address");

    view.Width = 70; // a narrower view of the same pixels: rebuilt
    check("new size");

    FillPatchy(view, random); // pixels changed behind the runs' back
    TGuardedSurface stale = start;
    KeyedCopy(stale.View, -3, 4, view, {0, 0, 90, 30}, true, runs);
    // What stale runs draw is left open, so the rectangle's pixels, columns 0 to 59 and rows 4 to
    // 33, are taken over from the result. Equality then proves that everything else, guard bytes
    // included, is unchanged.
    TGuardedSurface inside = start;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            PutPixel(inside.View, x, 4 + y, GetPixel(stale.View, x, 4 + y));
    EXPECT_EQ(stale.Buffer, inside.Buffer) << "stale runs wrote outside their rectangle";

    runs.Invalidate();
    EXPECT_FALSE(runs.Valid());
    check("after Invalidate");
}

TEST(KeyedCopy, RefusedInputsDrawNothing)
{
    std::mt19937 random(6);
    TGuardedSurface source(8, 8, TPixelFormat::Rgb888(), random);
    TGuardedSurface dest(8, 8, TPixelFormat::Rgb888(), random);
    const TGuardedSurface start = dest;
    // The three bad sources differ from a good one in a single respect each: a format unlike the
    // destination's, a null pixel pointer, and no rows.
    TPixelView other = source.View;
    other.Format = TPixelFormat::Rgb555();
    TPixelView noBits = source.View;
    noBits.Bits = nullptr;
    TPixelView empty = source.View;
    empty.Height = 0;
    TKeyedRuns runs;
    for (const TPixelView& bad : {other, noBits, empty}) {
        KeyedCopy(dest.View, 0, 0, bad, {0, 0, 8, 8}, true);
        KeyedCopy(dest.View, 0, 0, bad, {0, 0, 8, 8}, true, runs);
        KeyedStretchCopy(dest.View, {0, 0, 8, 8}, bad, {0, 0, 8, 8}, true);
    }
    // Rows 0 to 7 do land on destination rows 0 to 7, but column 0 lands at 4294967295. In 32 bits
    // that would wrap to -1 and column 1 to 0, so pixels would wrongly appear.
    KeyedCopy(dest.View, INT_MAX, INT_MIN, source.View, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true);
    KeyedStretchCopy(dest.View, {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1}, source.View,
                     {0, 0, 8, 8}, true, runs);
    EXPECT_EQ(dest.Buffer, start.Buffer);
    // Refused calls must not leave built runs behind, nor may the last one, whose source is good
    // but whose destination lies wholly off the surface.
    EXPECT_FALSE(runs.Valid());
}
