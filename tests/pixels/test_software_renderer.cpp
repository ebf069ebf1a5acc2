/*
 * Checks the stretched blend and the rotated draw of the software renderer in two ways. Seeded
 * random scenes are drawn once by a slow reference and then by the fast routine at each SIMD
 * level, starting from the same destination, and the whole buffers must agree. Small plain
 * surfaces with known pixels then pin down positions, rounding, alpha and colour key by numbers
 * worked out by hand. The last tests feed in refused and extreme values and check that nothing is
 * written where it should not be.
 */
#include "core/AngleTable.h"
#include "pixels/SoftwareRenderer.h"

#include "pixels/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

using namespace pixeltest;

namespace {

// DrawBlended pixel by pixel, as the rule reads.
void ReferenceBlended(const TPixelView& dest, const TRect& destRect, const TPixelView& source,
                      const TRect& p, bool transparent, int alpha)
{
    if (alpha <= 0 || destRect.IsEmpty() || p.IsEmpty() || p.Left < 0 || p.Top < 0 ||
        p.Right > source.Width || p.Bottom > source.Height)
        return;
    // The sides are subtracted in 64 bits because a rectangle from INT_MIN to INT_MAX is wider
    // than an int can hold.
    const std::int64_t width = std::int64_t{destRect.Right} - destRect.Left;
    const std::int64_t height = std::int64_t{destRect.Bottom} - destRect.Top;
    // The step is 16.16 fixed point, rounded down. For 16 pattern columns over 37 it is 1048576 /
    // 37 = 28339, and the last column samples 36 * 28339 >> 16 = 15, so rounding down keeps every
    // sample inside the pattern.
    const std::int64_t stepX = std::int64_t{p.Width()} * 65536 / width;
    const std::int64_t stepY = std::int64_t{p.Height()} * 65536 / height;
    // Clipping narrows only the loops. Samples are still measured from the rectangle's own corner,
    // so with Left at -7 the first visible column is 7 steps into the pattern.
    for (std::int64_t y = std::max(destRect.Top, 0); y < std::min(destRect.Bottom, dest.Height);
         ++y)
        for (std::int64_t x = std::max(destRect.Left, 0); x < std::min(destRect.Right, dest.Width);
             ++x) {
            const std::int64_t sx = p.Left + (((x - destRect.Left) * stepX) >> 16);
            const std::int64_t sy = p.Top + (((y - destRect.Top) * stepY) >> 16);
            ReferencePut(dest, x, y, GetPixel(source, sx, sy), source, transparent, alpha);
        }
}

// DrawRotated(Blended) pixel by pixel: the corner box, then every candidate whose sample lies
// inside the pattern.
void ReferenceRotated(const TPixelView& dest, int x, int y, int width, int height,
                      const TPixelView& source, const TRect& p, double centerX, double centerY,
                      int angle, bool transparent, int alpha)
{
    // Only a zero size is refused; a negative width or height goes on and mirrors the picture
    // through negative steps.
    if (alpha <= 0 || width == 0 || height == 0 || p.IsEmpty() || p.Left < 0 || p.Top < 0 ||
        p.Right > source.Width || p.Bottom > source.Height)
        return;
    const double cosA = AngleCos(angle), sinA = AngleSin(angle);
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
    for (const double cornerX : {0.0, double(width)})
        for (const double cornerY : {0.0, double(height)}) {
            // Corners are taken relative to the centre and cut toward zero both before and after
            // turning. A 16 x 16 picture centred at 0.5 has corners at -8 and 8.
            const double c = std::trunc(cornerX - width * centerX);
            const double d = std::trunc(cornerY - height * centerY);
            // The position is added after the cut, so rounding does not depend on where the
            // picture stands: trunc(-3.7) + 10 is 7, while trunc(6.3) would be 6.
            const double sx = std::trunc(c * cosA - d * sinA) + x;
            const double sy = std::trunc(c * sinA + d * cosA) + y;
            xMin = std::min(xMin, sx);
            xMax = std::max(xMax, sx);
            yMin = std::min(yMin, sy);
            yMax = std::max(yMax, sy);
        }
    xMin = std::max(xMin, 0.0);
    yMin = std::max(yMin, 0.0);
    xMax = std::min(xMax, double(dest.Width));
    yMax = std::min(yMax, double(dest.Height));
    // A box wholly beside the destination ends up here with its sides crossed or touching.
    if (xMin > dest.Width || yMin > dest.Height || xMax <= xMin || yMax <= yMin)
        return;
    const std::int64_t c16 = static_cast<std::int64_t>(std::trunc(cosA * 65536));
    const std::int64_t s16 = static_cast<std::int64_t>(std::trunc(sinA * 65536));
    const std::int64_t pw = p.Width(), ph = p.Height();
    // These are the source steps for one destination pixel right or down, which is the turn run
    // backwards and scaled by pattern size over drawn size. Each product is divided once, toward
    // zero, and the fast loops have to round the same way to match.
    const std::int64_t uPerX = c16 * pw / width, uPerY = s16 * pw / width;
    const std::int64_t vPerX = -s16 * ph / height, vPerY = c16 * ph / height;
    // The source position that belongs to (x, y) itself. For a pattern 16 wide starting at column
    // 3 with centre 0.5 it is column 11, held as 11 * 65536.
    const std::int64_t u0 =
        std::int64_t{p.Left} * 65536 + static_cast<std::int64_t>(std::trunc(pw * centerX * 65536));
    const std::int64_t v0 =
        std::int64_t{p.Top} * 65536 + static_cast<std::int64_t>(std::trunc(ph * centerY * 65536));
    // Rows stop at the corner box, but columns run on to the destination's edge. A 16 x 16 picture
    // at 100 turned by a quarter has its right corners at 108, yet column 108 still samples
    // pattern row 0 and must be drawn.
    for (std::int64_t py = std::int64_t(yMin); py < std::int64_t(yMax); ++py)
        for (std::int64_t px = std::int64_t(xMin); px < dest.Width; ++px) {
            const std::int64_t dx = px - x, dy = py - y;
            // The shift rounds down, so a position slightly left of column 0 becomes -1 and is
            // refused. A division would round it to 0 and draw an extra edge.
            const std::int64_t sx = (u0 + dx * uPerX + dy * uPerY) >> 16;
            const std::int64_t sy = (v0 + dx * vPerX + dy * vPerY) >> 16;
            if (sx < p.Left || sx >= p.Right || sy < p.Top || sy >= p.Bottom)
                continue;
            ReferencePut(dest, px, py, GetPixel(source, sx, sy), source, transparent, alpha);
        }
}

// There are 256 steps to a full turn, so 256, 320 and -1 check that angles outside 0 to 255 wrap
// round.
constexpr int angles[] = {0, 1, 32, 64, 100, 128, 192, 255, 256, 320, -1};
// Both ends and the middle of the range: 0 draws nothing, while 255 and 300 are both opaque.
constexpr int alphas[] = {0, 1, 127, 128, 254, 255, 300};

// A destination 40 x 30 and a 20 x 16 source holding the pattern at (3, 2).
struct TScene {
    // Random must stay the first member, because members are initialised in this order and the
    // surfaces draw their noise from it.
    std::mt19937 Random;
    TGuardedSurface Dest, Expected, Source;
    TRect Pattern;

    // Expected starts as a copy of Dest, so the two differ only by what the reference draws. A 16
    // x 12 pattern at (3, 2) ends at (19, 14) inside the 20 x 16 source, so a sample beside the
    // pattern would pick up foreign pixels.
    TScene(const TPixelFormat& format, std::uint32_t seed, int patternWidth, int patternHeight)
        : Random(seed), Dest(40, 30, format, Random), Expected(Dest),
          Source(20, 16, format, Random), Pattern(Bounds(3, 2, patternWidth, patternHeight))
    {
        const std::uint32_t key = static_cast<std::uint32_t>(Random());
        Source.View.ColorKey = key;
        FillWithKeys(Source.View, key, Random);
    }
};

} // namespace

// Every size, angle, alpha, position at and beyond the four edges and destination format: the
// fast loops at every SIMD level against the reference, guard bytes included.
TEST(SoftwareRenderer, RotatedMatchesReferenceOverTable)
{
    struct TSize {
        int PatternWidth, PatternHeight, Width, Height;
        double CenterX, CenterY;
    };
    // Besides plain sizes these hold mirrored ones, with a negative width or height, and a centre
    // outside the picture at 1.3 and -0.2.
    const TSize sizes[] = {{16, 12, 16, 12, 0.5, 0.5}, {1, 1, 2, 2, 0.5, 0.5},
                           {5, 7, 23, 17, 0.5, 0.5},   {16, 12, 7, 5, 0.25, 0.8},
                           {9, 9, -13, 11, 0.5, 0.5},  {12, 6, 30, -40, 1.3, -0.2}};
    const int positions[][2] = {{20, 15}, {0, 15},  {-6, 15}, {40, 15}, {46, 15}, {20, 0},
                                {20, -7}, {20, 30}, {20, 37}, {-3, -3}, {43, 33}};
    std::uint32_t seed = 1;
    int drawn = 0, cases = 0;
    for (const TFormatCase& format : Formats())
        for (const TSize& size : sizes)
            for (const int angle : angles)
                for (std::size_t i = 0; i < std::size(positions); ++i) {
                    const bool transparent = (i + angle) % 2 == 0;
                    // Adding 11 keeps the index positive for angle -1, and 7 is the number of
                    // alphas. Angle 64 at position 2 gives (2 + 75) % 7 = 0, so alpha 0.
                    const int alpha = alphas[(i + static_cast<std::size_t>(angle + 11)) % 7];
                    TScene scene(format.Format, ++seed, size.PatternWidth, size.PatternHeight);
                    ReferenceRotated(scene.Expected.View, positions[i][0], positions[i][1],
                                     size.Width, size.Height, scene.Source.View, scene.Pattern,
                                     size.CenterX, size.CenterY, angle, transparent, alpha);
                    ++cases;
                    drawn += scene.Expected.Buffer != scene.Dest.Buffer;
                    ForEachSimdLevel([&](TSimdLevel level) {
                        // Each level starts from a fresh copy, or it would blend over the picture
                        // of the level before.
                        TGuardedSurface dest = scene.Dest;
                        DrawRotatedPixels(dest.View, positions[i][0], positions[i][1], size.Width,
                                          size.Height, scene.Source.View, scene.Pattern,
                                          size.CenterX, size.CenterY, angle, transparent, alpha);
                        ASSERT_EQ(dest.Buffer, scene.Expected.Buffer)
                            << "format " << format.Name << " size " << size.Width << "x"
                            << size.Height << " angle " << angle << " at " << positions[i][0] << ","
                            << positions[i][1] << " alpha " << alpha << " keyed " << transparent
                            << " simd " << int(level);
                    });
                    TGuardedSurface wide = scene.Dest;
                    // The switch stays on until it is reset, so it is turned off before the
                    // assertion, which leaves the test when it fails.
                    ForceWideRotationArithmetic(true);
                    DrawRotatedPixels(wide.View, positions[i][0], positions[i][1], size.Width,
                                      size.Height, scene.Source.View, scene.Pattern, size.CenterX,
                                      size.CenterY, angle, transparent, alpha);
                    ForceWideRotationArithmetic(false);
                    ASSERT_EQ(wide.Buffer, scene.Expected.Buffer) << "128-bit rows";
                }
    // The table must mostly draw something, or agreeing would prove little.
    EXPECT_GT(drawn, cases / 2);
}

// Every alpha on every format with one of the rectangles; shrinking, stretching and clipped.
TEST(SoftwareRenderer, BlendedMatchesReferenceOverTable)
{
    // Three of these draw nothing: the one ending at -1, the one starting at the far corner (40,
    // 30), and the last, whose right side lies left of its left side.
    const TRect rects[] = {Bounds(5, 4, 16, 12),     Bounds(0, 0, 40, 30), Bounds(-7, 3, 33, 20),
                           Bounds(30, -5, 19, 9),    Bounds(3, 25, 9, 11), Bounds(35, 26, 40, 40),
                           Bounds(-50, -50, 49, 49), Bounds(40, 30, 5, 5), Bounds(2, 2, 1, 1),
                           Bounds(1, 1, 38, 3),      {10, 10, 5, 20}};
    std::uint32_t seed = 1000;
    int drawn = 0, cases = 0;
    for (const TFormatCase& format : Formats())
        for (const int alpha : alphas)
            for (std::size_t i = 0; i < std::size(rects); ++i)
                for (const bool transparent : {false, true}) {
                    TScene scene(format.Format, ++seed, 16, 12);
                    ReferenceBlended(scene.Expected.View, rects[i], scene.Source.View,
                                     scene.Pattern, transparent, alpha);
                    ++cases;
                    drawn += scene.Expected.Buffer != scene.Dest.Buffer;
                    ForEachSimdLevel([&](TSimdLevel level) {
                        TGuardedSurface dest = scene.Dest;
                        DrawBlendedPixels(dest.View, rects[i], scene.Source.View, scene.Pattern,
                                          transparent, alpha);
                        ASSERT_EQ(dest.Buffer, scene.Expected.Buffer)
                            << "format " << format.Name << " rect " << i << " alpha " << alpha
                            << " keyed " << transparent << " simd " << int(level);
                    });
                }
    // At most 8 of the 11 rectangles and 6 of the 7 alphas can draw, about 62 percent of the
    // cases, so the bound of one half leaves only a small margin.
    EXPECT_GT(drawn, cases / 2);
}

namespace {

// A plain 32-bit surface without guard, filled with one value.
struct TPlain {
    std::vector<std::uint32_t> Pixels;
    TPixelView View;
    TPlain(int width, int height, std::uint32_t fill)
        : Pixels(static_cast<std::size_t>(width) * height, fill)
    {
        View.Bits = reinterpret_cast<std::uint8_t*>(Pixels.data());
        // Rows have no padding, which is what lets At find a pixel from the width alone.
        View.Pitch = width * 4;
        View.Width = width;
        View.Height = height;
        View.Format = TPixelFormat::Rgb888();
    }
    std::uint32_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * View.Width + x]; }
};

// A 16 x 16 pattern whose pixel (x, y) is 0x010000 * (x + 1) + y + 1, so every pixel is unique.
TPlain NumberedPattern()
{
    TPlain p(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            p.At(x, y) = 0x010000u * (x + 1) + y + 1;
    // View.Bits points into the vector's storage. A move hands that storage over, so the view
    // still fits the pixels after the return.
    return p;
}

// The bounding box of pixels that differ from the fill, or an empty rectangle.
TRect ChangedBox(TPlain& s, std::uint32_t fill)
{
    // The box starts inside out, so the first changed pixel sets all four sides. A pixel drawn in
    // the fill's own value goes unnoticed, so callers pick a fill that the pattern does not
    // contain.
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < s.View.Height; ++y)
        for (int x = 0; x < s.View.Width; ++x)
            if (s.At(x, y) != fill)
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
    return box.Left == INT_MAX ? TRect{} : box;
}

} // namespace

TEST(SoftwareRenderer, RotatedAngleZeroDrawsThePatternUnchanged)
{
    TPlain pattern = NumberedPattern();
    TPlain dest(200, 100, 0xFF000000u);
    DrawRotatedPixels(dest.View, 100, 50, 16, 16, pattern.View, {0, 0, 16, 16}, 0.5, 0.5, 0, false,
                      255);
    // Half of 16 is 8, so the picture spans 100 - 8 to 100 + 8 across and 50 - 8 to 50 + 8 down.
    EXPECT_EQ(ChangedBox(dest, 0xFF000000u), (TRect{92, 42, 108, 58}));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(dest.At(92 + x, 42 + y), pattern.At(x, y)) << x << "," << y;
}

// With 256 steps to the turn, 320 is 64 after one full turn. The picture lies one column further
// right than at angle 0, at 93 to 108, because column 92 would sample pattern row 16, just past
// the end.
TEST(SoftwareRenderer, RotatedQuarterTurnIsClockwiseAndAngle320EqualsIt)
{
    TPlain pattern = NumberedPattern();
    for (const int angle : {64, 320}) {
        TPlain dest(200, 100, 0xFF000000u);
        DrawRotatedPixels(dest.View, 100, 50, 16, 16, pattern.View, {0, 0, 16, 16}, 0.5, 0.5, angle,
                          false, 255);
        EXPECT_EQ(ChangedBox(dest, 0xFF000000u), (TRect{93, 42, 109, 58})) << angle;
        // The right-hand side points down: pattern (x, y) lands at (108 - y, 42 + x).
        EXPECT_EQ(dest.At(93, 42), pattern.At(0, 15)) << angle;
        // Checking every pixel also rules out a mirrored picture, which would fill the same box.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(dest.At(108 - y, 42 + x), pattern.At(x, y)) << angle;
    }
}

TEST(SoftwareRenderer, RotatedOnePixelBulletStretchedToTwoByTwo)
{
    TPlain bullet(1, 1, 0x00FBED06u);
    TPlain dest(20, 20, 0);
    // The step is 65536 / 2 = 32768 and the centre sits at 32768, so columns 9 and 10 sample 0 and
    // 32768, both pattern column 0. Column 11 would reach 65536, column 1, and is outside.
    DrawRotatedPixels(dest.View, 10, 7, 2, 2, bullet.View, {0, 0, 1, 1}, 0.5, 0.5, 0, false, 255);
    EXPECT_EQ(ChangedBox(dest, 0), (TRect{9, 6, 11, 8}));
    EXPECT_EQ(dest.At(9, 6), 0x00FBED06u);
    EXPECT_EQ(dest.At(10, 7), 0x00FBED06u);
}

TEST(SoftwareRenderer, BlendedAlphaRules)
{
    TPlain source(4, 4, 0x00F80000u); // red 248
    TPlain dest(8, 8, 0);
    DrawBlendedPixels(dest.View, {0, 0, 8, 8}, source.View, {0, 0, 4, 4}, false, 0);
    EXPECT_EQ(ChangedBox(dest, 0), TRect{});
    DrawBlendedPixels(dest.View, {0, 0, 8, 8}, source.View, {0, 0, 4, 4}, false, 128);
    EXPECT_EQ(dest.At(3, 3), 0x007C0000u); // 248 x 128 div 256 = 124
    // Taking the expected colour as the fill makes an empty box mean that all 64 pixels have it.
    EXPECT_EQ(ChangedBox(dest, 0x007C0000u), TRect{});

    // Alpha 255 and above is the opaque stretched copy.
    TPlain pattern = NumberedPattern();
    TPlain blended(40, 30, 0x123456u);
    DrawBlendedPixels(blended.View, Bounds(1, 0, 37, 29), pattern.View, {0, 0, 16, 16}, false, 255);
    TPlain over(40, 30, 0x123456u);
    DrawBlendedPixels(over.View, Bounds(1, 0, 37, 29), pattern.View, {0, 0, 16, 16}, false, 300);
    EXPECT_EQ(blended.Pixels, over.Pixels);
    const std::int64_t step = 16 * 65536 / 37;
    // The step is 28339, so the last drawn column, 36 steps in, samples pattern column 15.
    EXPECT_EQ(blended.At(1 + 36, 0), pattern.At(int((36 * step) >> 16), 0));
    EXPECT_EQ(blended.At(0, 0), 0x123456u);
}

TEST(SoftwareRenderer, BlueWeighsWith256MinusAlpha)
{
    // A black source adds nothing, so what remains is the weight of the white destination alone,
    // and alpha 1 is the smallest that draws.
    TPlain source(1, 1, 0x00000000u);
    TPlain dest(1, 1, 0x00FFFFFFu);
    DrawBlendedPixels(dest.View, {0, 0, 1, 1}, source.View, {0, 0, 1, 1}, false, 1);
    // red, green: 255 x 254 div 256 = 253; blue: 255 x 255 div 256 = 254.
    EXPECT_EQ(dest.At(0, 0), 0x00FDFDFEu);
}

// A key-coloured pixel leaves the destination alone when keyed and is drawn when not, in both
// software operations, blended and opaque.
TEST(SoftwareRenderer, KeyColourSkippedOnlyWhenTransparent)
{
    TPlain source(2, 1, 0xFF00FFu);
    source.At(1, 0) = 0x11223344u;
    source.View.ColorKey = 0x00FF00FFu; // colour bits equal, the unused top byte differs
    // The key pixel carries 0xAA in its top byte while the key has 0 there, so comparing all 32
    // bits would miss the match.
    source.At(0, 0) = 0xAAFF00FFu;
    for (const int alpha : {255, 128}) {
        for (const bool transparent : {true, false}) {
            TPlain a(2, 1, 0), b(2, 1, 0);
            DrawBlendedPixels(a.View, {0, 0, 2, 1}, source.View, {0, 0, 2, 1}, transparent, alpha);
            // A width of 2 centred at 0.5 on x = 1 covers columns 0 and 1, and a vertical centre
            // of 0 keeps row 0, so both draws fill the same two pixels.
            DrawRotatedPixels(b.View, 1, 0, 2, 1, source.View, {0, 0, 2, 1}, 0.5, 0.0, 0,
                              transparent, alpha);
            // The destination starts at 0 and the key colour stays nonzero even at half alpha, so
            // 0 here means the pixel was skipped.
            EXPECT_EQ(a.At(0, 0) == 0, transparent) << alpha;
            EXPECT_EQ(b.At(0, 0) == 0, transparent) << alpha;
            EXPECT_NE(a.At(1, 0), 0u);
            EXPECT_NE(b.At(1, 0), 0u);
        }
    }
}

// Formats that differ, patterns outside their surface, missing pixels and unusable views draw
// nothing.
TEST(SoftwareRenderer, RefusedInputsDrawNothing)
{
    TPlain source(4, 4, 0x445566u), dest(8, 8, 0);
    TPixelView other = source.View;
    other.Format = TPixelFormat::Rgb565();
    TPixelView noBits = source.View;
    noBits.Bits = nullptr;
    TPixelView shortRows = source.View;
    // Four pixels of 4 bytes need 16 bytes a row, so a pitch of 8 would make the rows overlap.
    shortRows.Pitch = 8;
    TPixelView odd = source.View;
    odd.Format.BitCount = 12;
    // One column too wide, starting before column 0, zero wide, and with its right side left of
    // its left side.
    const TRect patterns[] = {{0, 0, 5, 4}, {-1, 0, 3, 3}, {0, 0, 0, 4}, {2, 2, 1, 3}};
    for (const TRect& p : patterns) {
        DrawBlendedPixels(dest.View, {0, 0, 8, 8}, source.View, p, false, 128);
        DrawRotatedPixels(dest.View, 4, 4, 8, 8, source.View, p, 0.5, 0.5, 3, false, 255);
    }
    for (const TPixelView& bad : {other, noBits, shortRows, odd}) {
        DrawBlendedPixels(dest.View, {0, 0, 8, 8}, bad, {0, 0, 4, 4}, false, 128);
        DrawRotatedPixels(dest.View, 4, 4, 8, 8, bad, {0, 0, 4, 4}, 0.5, 0.5, 3, false, 255);
        // Here the unusable view is the destination instead of the source.
        DrawBlendedPixels(bad, {0, 0, 8, 8}, source.View, {0, 0, 4, 4}, false, 128);
    }
    EXPECT_EQ(ChangedBox(dest, 0), TRect{});
}

// Extreme positions, sizes and centres: nothing outside the destination is written, and what
// is drawn still matches the reference where the reference's own arithmetic holds.
TEST(SoftwareRenderer, ExtremeValuesStayInsideTheDestination)
{
    std::mt19937 random(77);
    TGuardedSurface source(8, 8, TPixelFormat::Rgb888(), random);
    const TGuardedSurface start(30, 20, TPixelFormat::Rgb888(), random);
    const double inf = std::numeric_limits<double>::infinity();
    struct TCall {
        int X, Y, Width, Height;
        double CenterX, CenterY;
        int Angle;
    };
    // These mix positions and sizes at the limits of int, centres that are huge, infinite or not a
    // number, and a few ordinary calls.
    const TCall calls[] = {
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0.5, 0.5, 32},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0.5, 0.5, 32},
        {10, 10, INT_MAX, INT_MIN, 0.5, 0.5, 17},
        {10, 10, INT_MIN, 1, 0.5, 0.5, INT_MIN},
        {10, 10, 1, 1, 1e300, -1e300, 5},
        {10, 10, 30000, 30000, 0.5, 0.5, 100},
        {10, 10, 4, 4, inf, 0.5, 0},
        {10, 10, 4, 4, std::nan(""), 0.5, 0},
        {15, 10, 1, 1, 0.5, 0.5, 32},
        {0, 0, 1000000, 3, 0.0, 0.0, 1},
    };
    for (const TCall& c : calls)
        for (const int alpha : {255, 100}) {
            TGuardedSurface dest = start;
            DrawRotatedPixels(dest.View, c.X, c.Y, c.Width, c.Height, source.View, {0, 0, 8, 8},
                              c.CenterX, c.CenterY, c.Angle, false, alpha);
            for (std::size_t i = 0; i < dest.Buffer.size(); ++i) {
                // The offset counts from the first pixel and is negative in the guard bytes before
                // it. Division rounds toward zero and would put those into row 0, so they get row
                // -1 instead.
                const std::ptrdiff_t offset =
                    static_cast<std::ptrdiff_t>(i) - (start.View.Bits - start.Buffer.data());
                const std::ptrdiff_t row = offset >= 0 ? offset / start.View.Pitch : -1;
                const std::ptrdiff_t col = offset >= 0 ? offset % start.View.Pitch : -1;
                // Bytes of the picture may change, 30 * 4 = 120 in each of 20 rows. All others,
                // padding and guard, must keep their value.
                if (row >= 0 && row < 20 && col < 30 * 4)
                    continue;
                ASSERT_EQ(dest.Buffer[i], start.Buffer[i]) << "byte " << i << " call " << c.X;
            }
        }
    // The first rectangle is 2^32 - 1 wide, so its step, 8 * 65536 over that, is 0 and each
    // visible pixel samples the pattern's first one. The second lies wholly outside, and the third
    // shows pattern columns 5 to 7.
    const TRect rects[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX - 1, 0, INT_MAX, 5}, {-5, INT_MIN, 3, 2}};
    for (const TRect& r : rects) {
        TGuardedSurface dest = start, expected = start;
        DrawBlendedPixels(dest.View, r, source.View, {0, 0, 8, 8}, false, 77);
        ReferenceBlended(expected.View, r, source.View, {0, 0, 8, 8}, false, 77);
        EXPECT_EQ(dest.Buffer, expected.Buffer);
    }
    // A huge drawn size, and a far centre brought back by an equally far position (16.16 values
    // beyond 2^40 on the way), still agree with the reference on what they draw.
    for (const TCall& c :
         {TCall{10, 10, 30000, 30000, 0.5, 0.5, 100}, TCall{20000000, 10, 2, 8, 1e7, 0.5, 0},
          TCall{20000000, 10, 2, -8, 1e7, 0.5, 256}}) {
        // In the far calls the centre lies 2 * 1e7 = 20000000 columns into the picture, and the
        // position 20000000 brings the left edge back to column 0.
        TGuardedSurface dest = start, expected = start;
        DrawRotatedPixels(dest.View, c.X, c.Y, c.Width, c.Height, source.View, {0, 0, 8, 8},
                          c.CenterX, c.CenterY, c.Angle, false, 255);
        ReferenceRotated(expected.View, c.X, c.Y, c.Width, c.Height, source.View, {0, 0, 8, 8},
                         c.CenterX, c.CenterY, c.Angle, false, 255);
        EXPECT_EQ(dest.Buffer, expected.Buffer) << c.X;
        // Without this, two untouched pictures would also count as agreement.
        EXPECT_NE(dest.Buffer, start.Buffer) << c.X;
    }
}
