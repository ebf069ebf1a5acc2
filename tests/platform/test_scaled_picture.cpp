// The picture in a larger window or screen: where it goes in each fill mode, and its pixels
// against references computed here from the frame.
#include "pixels/PixelLoops.h"
#include "pixels/ScaledPicture.h"
#include "platform/PicturePlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
struct TImage {
    std::vector<std::uint8_t> Bytes;
    TPixelView View;

    TImage(int width, int height, int bits, int padding = 0)
    {
        View.Width = width;
        View.Height = height;
        View.Format.BitCount = bits;
        View.Pitch = width * (bits / 8) + padding;
        Bytes.resize(static_cast<std::size_t>(View.Pitch) * height);
        View.Bits = Bytes.data();
    }
    std::uint32_t At(int x, int y) const
    {
        std::uint32_t p = 0;
        std::memcpy(&p, View.Row(y) + x * (View.Format.BitCount / 8),
                    static_cast<std::size_t>(View.Format.BitCount / 8));
        return p;
    }
};

TImage Noise(int width, int height, int bits, unsigned seed)
{
    TImage image(width, height, bits, 3);
    std::mt19937 random(seed);
    for (auto& b : image.Bytes)
        b = static_cast<std::uint8_t>(random());
    return image;
}

// Runs the body at every SIMD level this CPU has.
template <class Body> void AtEveryLevel(Body body)
{
    for (TSimdLevel level : {TSimdLevel::Scalar, TSimdLevel::Avx2, TSimdLevel::Avx512}) {
        LimitSimdLevel(level);
        if (SimdLevel() != level)
            continue;
        SCOPED_TRACE("SIMD level " + std::to_string(static_cast<int>(level)));
        body();
    }
    LimitSimdLevel(TSimdLevel::Avx512);
}
} // namespace

TEST(PicturePlacement, EachFillMode)
{
    struct Case {
        int TargetW, TargetH, Max;
        TFitMode Mode;
        TPicturePlacement Want;
    };
    using F = TFitMode;
    const Case cases[] = {
        {640, 480, 8, F::Integer, {0, 0, 640, 480, 1}},        // the window as today
        {1280, 960, 2, F::Integer, {0, 0, 1280, 960, 2}},      // --scale 2
        {1920, 1080, 64, F::Integer, {320, 60, 1280, 960, 2}}, // 1080p: 59 % of the screen
        {2560, 1440, 64, F::Integer, {320, 0, 1920, 1440, 3}},
        {3840, 2160, 64, F::Integer, {640, 120, 2560, 1920, 4}},
        {1280, 1024, 64, F::Integer, {0, 32, 1280, 960, 2}},
        {800, 600, 64, F::Integer, {80, 60, 640, 480, 1}},
        {3840, 2160, 3, F::Integer, {960, 360, 1920, 1440, 3}}, // capped by the scale asked for
        {7680, 4320, 64, F::Integer, {960, 0, 5760, 4320, 9}},  // 8K: beyond eight
        {7680, 4320, 64, F::Aspect, {960, 0, 5760, 4320, 9}},   // a whole scale there too
        {50000, 40000, LargestFactor, F::Integer, {4520, 4640, 40960, 30720, 64}},
        {1920, 1080, 64, F::Aspect, {240, 0, 1440, 1080, 0}}, // the height filled, sharp
        {3840, 2160, 64, F::Aspect, {480, 0, 2880, 2160, 0}},
        {1366, 768, 64, F::Aspect, {171, 0, 1024, 768, 0}},
        {1280, 1024, 64, F::Aspect, {0, 32, 1280, 960, 2}},  // a whole scale where it is one
        {1000, 2000, 64, F::Aspect, {0, 625, 1000, 750, 0}}, // portrait: the width filled
        {1280, 960, 2, F::Aspect, {0, 0, 1280, 960, 2}},     // --scale 2 --fit aspect
        {1920, 1080, 64, F::Stretch, {0, 0, 1920, 1080, 0}},
        {1920, 1440, 64, F::Stretch, {0, 0, 1920, 1440, 3}},
        {1280, 1440, 64, F::Stretch, {0, 0, 1280, 1440, 0}}, // twice across, three times down
        // Smaller than the frame: integer shows its middle at scale 1, the others all of it.
        {320, 240, 64, F::Integer, {-160, -120, 640, 480, 1}},
        {320, 240, 64, F::Aspect, {0, 0, 320, 240, 0}},
        {320, 240, 64, F::Stretch, {0, 0, 320, 240, 0}},
        {320, 200, 64, F::Integer, {-160, -140, 640, 480, 1}},
        {600, 900, 64, F::Integer, {-20, 210, 640, 480, 1}}, // narrower only
        {600, 900, 64, F::Aspect, {0, 225, 600, 450, 0}},
        {1024, 400, 64, F::Aspect, {245, 0, 533, 400, 0}}, // lower only
        {1024, 400, 64, F::Stretch, {0, 0, 1024, 400, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.TargetW) + "x" + std::to_string(c.TargetH) + " " +
                     std::string(FitModeName(c.Mode)));
        const TPicturePlacement at = PlacePicture(640, 480, c.TargetW, c.TargetH, c.Mode, c.Max);
        EXPECT_EQ(at.Left, c.Want.Left);
        EXPECT_EQ(at.Top, c.Want.Top);
        EXPECT_EQ(at.Width, c.Want.Width);
        EXPECT_EQ(at.Height, c.Want.Height);
        EXPECT_EQ(at.Factor, c.Want.Factor);
    }
}

TEST(PicturePlacement, AScaleTooLargeForTheScreenIsTheLargestThatFits)
{
    struct Case {
        int Scale, AreaW, AreaH, Want;
    };
    const Case cases[] = {
        {8, 1920, 1080, 2}, // 1280 x 960 fits, 1920 x 1440 does not
        {8, 1920, 1040, 2}, // the usable part, a panel left out
        {2, 1920, 1080, 2}, // fits as asked
        {3, 1920, 1440, 3}, // exactly the screen
        {8, 7680, 4320, 8}, // room for more than asked
        {4, 1279, 2000, 1}, // one pixel short across
        {4, 2000, 959, 1},  // one pixel short down
        {8, 320, 240, 1},   // never below 1, however small the screen
        {5, 0, 0, 5},       // the screen's size unknown
        {0, 0, 0, 1},       // unknown, and no scale asked for: still 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleThatFits(c.Scale, 640, 480, c.AreaW, c.AreaH), c.Want)
            << c.Scale << " on " << c.AreaW << "x" << c.AreaH;
}

TEST(PicturePlacement, BarsCoverExactlyWhatThePictureLeaves)
{
    struct Case {
        TPicturePlacement At;
        int W, H;
    };
    const Case cases[] = {
        {{320, 60, 1280, 960, 2}, 1920, 1080}, {{0, 0, 1920, 1080, 0}, 1920, 1080},
        {{0, 0, 640, 480, 1}, 320, 200},       {{-160, -140, 640, 480, 1}, 320, 200},
        {{-20, 210, 640, 480, 1}, 600, 900},   {{240, 0, 1440, 1080, 0}, 1920, 1080},
        {{0, 32, 1280, 960, 2}, 1280, 1024}};
    for (const Case& c : cases) {
        std::vector<int> covered(static_cast<std::size_t>(c.W) * c.H, 0);
        const auto mark = [&](int left, int top, int right, int bottom) {
            for (int y = std::max(top, 0); y < std::min(bottom, c.H); ++y)
                for (int x = std::max(left, 0); x < std::min(right, c.W); ++x)
                    ++covered[static_cast<std::size_t>(y) * c.W + x];
        };
        mark(c.At.Left, c.At.Top, c.At.Left + c.At.Width, c.At.Top + c.At.Height);
        for (const TRect& bar : BarsAround(c.At, c.W, c.H))
            if (!bar.IsEmpty())
                mark(bar.Left, bar.Top, bar.Right, bar.Bottom);
        for (std::size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i], 1)
                << "pixel " << i % c.W << "," << i / c.W << " of " << c.W << "x" << c.H;
    }
}

TEST(ScaledPicture, WholeFactorsRepeatEveryPixelAsABlock)
{
    AtEveryLevel([] {
        for (int bits : {16, 24, 32})
            for (int factor : {1, 2, 3, 4, 5, 8}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, factor " + std::to_string(factor));
                // 37 pixels: vector bodies and tails.
                const TImage frame = Noise(37, 3, bits, 7);
                const int tw = 37 * factor + 4, th = 3 * factor + 2;
                TImage target(tw, th, bits);
                std::fill(target.Bytes.begin(), target.Bytes.end(), 0xEE);
                const TPicturePlacement at = WholeScale(37, 3, factor, 2, 1);
                TPictureScaler().Draw(frame.View, target.View, at);
                for (int y = 0; y < th; ++y)
                    for (int x = 0; x < tw; ++x) {
                        const int fx = x - at.Left, fy = y - at.Top;
                        if (fx < 0 || fy < 0 || fx >= at.Width || fy >= at.Height) {
                            ASSERT_EQ(target.At(x, y), bits == 16   ? 0xEEEEu
                                                       : bits == 24 ? 0xEEEEEEu
                                                                    : 0xEEEEEEEEu)
                                << "outside the picture at " << x << "," << y;
                            continue;
                        }
                        ASSERT_EQ(target.At(x, y), frame.At(fx / factor, fy / factor))
                            << "at " << x << "," << y;
                    }
            }
    });
}

TEST(ScaledPicture, EveryFactorThePlacementCanChooseWidensEveryPixel)
{
    // 37 pixels: whole vectors of 8 and 16 and tails. Rows only repeat the first one of their
    // block, so one source row shows the widening.
    const TImage frame = Noise(37, 1, 32, 13);
    AtEveryLevel([&] {
        for (int factor = 1; factor <= LargestFactor; ++factor) {
            SCOPED_TRACE("factor " + std::to_string(factor));
            // A guard pixel on the right: the widening must stop at the picture's edge.
            TImage target(37 * factor + 1, factor, 32);
            std::fill(target.Bytes.begin(), target.Bytes.end(), 0xEE);
            TPictureScaler().Draw(frame.View, target.View, WholeScale(37, 1, factor));
            for (int y = 0; y < factor; y += std::max(1, factor - 1)) {
                for (int x = 0; x < 37 * factor; ++x)
                    ASSERT_EQ(target.At(x, y), frame.At(x / factor, 0)) << "at " << x << "," << y;
                ASSERT_EQ(target.At(37 * factor, y), 0xEEEEEEEEu) << "guard of row " << y;
            }
        }
    });
}

TEST(ScaledPicture, ATargetSmallerThanThePictureShowsThePartOverIt)
{
    struct Case {
        const char* Name;
        int TargetW, TargetH;
        TPicturePlacement At;
    };
    // A 40 x 30 frame; the corner may lie before the target's (a picture centred on it).
    const Case cases[] = {
        {"narrower", 30, 40, WholeScale(40, 30, 1, 0, 5)},
        {"lower", 50, 20, WholeScale(40, 30, 1, 5, 0)},
        {"narrower, centred", 30, 40, WholeScale(40, 30, 1, -5, 5)},
        {"lower, centred", 50, 20, WholeScale(40, 30, 1, 5, -5)},
        {"factor 3 from the corner", 50, 20, WholeScale(40, 30, 3)},
        {"factor 3, cut inside a block", 50, 40, WholeScale(40, 30, 3, -7, -4)},
        {"factor 3, cut on the right only", 50, 100, WholeScale(40, 30, 3, 0, 2)},
    };
    const TImage frame = Noise(40, 30, 32, 11);
    AtEveryLevel([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            TImage target(c.TargetW, c.TargetH, 32);
            std::fill(target.Bytes.begin(), target.Bytes.end(), 0xEE);
            const TRect drawn = TPictureScaler().Draw(frame.View, target.View, c.At);
            const TRect shown = IntersectRect(Bounds(c.At.Left, c.At.Top, c.At.Width, c.At.Height),
                                              {0, 0, c.TargetW, c.TargetH});
            EXPECT_EQ(drawn, shown);
            const int k = c.At.Factor;
            for (int y = 0; y < c.TargetH; ++y)
                for (int x = 0; x < c.TargetW; ++x) {
                    const bool inside =
                        x >= shown.Left && x < shown.Right && y >= shown.Top && y < shown.Bottom;
                    ASSERT_EQ(target.At(x, y),
                              inside ? frame.At((x - c.At.Left) / k, (y - c.At.Top) / k)
                                     : 0xEEEEEEEEu)
                        << "at " << x << "," << y;
                }
        }
    });
}

namespace {
// The sharp rule, written out per screen pixel: along one axis, the source pixel under the
// screen pixel's left edge and, where the next source pixel begins inside the screen pixel, the
// share of it (of 256, rounded).
struct TTap {
    int First;
    int Weight;
};
TTap TapOf(int x, int from, int to)
{
    const double scale = static_cast<double>(to) / from; // screen pixels per source pixel
    const int first = static_cast<int>(std::floor(x / scale));
    const double edge = (first + 1) * scale; // where the next source pixel begins
    if (edge >= x + 1)
        return {first, 0};
    const long weight = std::lround(256 * (x + 1 - edge));
    return weight == 256 ? TTap{first + 1, 0} : TTap{first, static_cast<int>(weight)};
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int w)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * (256 - w) + cb * w + 128) >> 8) << shift;
    }
    return out;
}

std::uint32_t SharpReference(const TImage& frame, int x, int y, int width, int height)
{
    const TTap across = TapOf(x, frame.View.Width, width);
    const TTap down = TapOf(y, frame.View.Height, height);
    const auto row = [&](int sy) {
        const std::uint32_t a = frame.At(across.First, sy);
        return across.Weight ? Mix(a, frame.At(across.First + 1, sy), across.Weight) : a;
    };
    const std::uint32_t upper = row(down.First);
    return down.Weight ? Mix(upper, row(down.First + 1), down.Weight) : upper;
}
} // namespace

TEST(ScaledPicture, SharpBilinearBlendsOnlyWhereAnEdgeFalls)
{
    struct Case {
        int FrameW, FrameH, W, H;
    };
    // Odd frame sizes: no share comes out at exactly half a step, so rounding is not in doubt.
    const Case cases[] = {{7, 5, 16, 11}, {7, 5, 23, 5}, {9, 7, 9, 20}, {37, 3, 83, 7}};
    AtEveryLevel([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
            const TImage frame = Noise(c.FrameW, c.FrameH, 32, 5);
            TImage target(c.W + 3, c.H + 2, 32);
            std::fill(target.Bytes.begin(), target.Bytes.end(), 0xEE);
            const TPicturePlacement at{1, 2, c.W, c.H, 0};
            TPictureScaler().Draw(frame.View, target.View, at);
            int sharp = 0;
            for (int y = 0; y < target.View.Height; ++y)
                for (int x = 0; x < target.View.Width; ++x) {
                    const int px = x - at.Left, py = y - at.Top;
                    if (px < 0 || py < 0 || px >= c.W || py >= c.H) {
                        ASSERT_EQ(target.At(x, y), 0xEEEEEEEEu) << "outside at " << x << "," << y;
                        continue;
                    }
                    const std::uint32_t want = SharpReference(frame, px, py, c.W, c.H);
                    ASSERT_EQ(target.At(x, y), want) << "at " << px << "," << py;
                    sharp += TapOf(px, c.FrameW, c.W).Weight == 0 &&
                             TapOf(py, c.FrameH, c.H).Weight == 0;
                }
            EXPECT_GT(sharp, c.W * c.H / 4) << "most screen pixels are one source pixel";
        }
    });
}

TEST(ScaledPicture, SharpBilinearJustAboveOneFollowsTheRuleAtEveryLevel)
{
    // A 640-pixel frame in a window 641 to 731 pixels wide: eight screen pixels take their taps
    // from seven or eight source pixels, where the vector loop's shortcut ends.
    const TImage frame = Noise(640, 3, 32, 23);
    AtEveryLevel([&] {
        for (int width = 641; width <= 731; ++width) {
            SCOPED_TRACE("width " + std::to_string(width));
            TImage target(width, 4, 32);
            TPictureScaler().Draw(frame.View, target.View, {0, 0, width, 4, 0});
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(target.At(x, y), SharpReference(frame, x, y, width, 4))
                        << "at " << x << "," << y;
        }
    });
}

TEST(ScaledPicture, AspectOnA1080pScreen)
{
    // The real case: 640 x 480 to 1440 x 1080, 2.25 screen pixels per source pixel.
    const TImage frame = Noise(640, 480, 32, 3);
    TImage target(1920, 1080, 32);
    const TPicturePlacement at = PlacePicture(640, 480, 1920, 1080, TFitMode::Aspect, 64);
    TPictureScaler scaler;
    scaler.Draw(frame.View, target.View, at);
    scaler.Draw(frame.View, target.View, at); // tables kept from the first draw
    // Every ninth screen pixel starts on a source edge again: (9k, 9k) is source (4k, 4k).
    for (int k = 0; k < 160; k += 7)
        for (int j = 0; j < 120; j += 5)
            ASSERT_EQ(target.At(240 + 9 * k, 9 * j), frame.At(4 * k, 4 * j)) << k << "," << j;
    for (int y = 0; y < 1080; y += 13)
        for (int x = 0; x < 1440; x += 7)
            ASSERT_EQ(target.At(240 + x, y), SharpReference(frame, x, y, 1440, 1080))
                << x << "," << y;
    // The bars are not the picture's to paint.
    EXPECT_EQ(target.At(239, 500), 0u);
    EXPECT_EQ(target.At(1680, 500), 0u);
}

TEST(ScaledPicture, OtherDepthsTakeTheSourcePixelThatCoversMore)
{
    const TImage frame = Noise(7, 5, 16, 9);
    TImage target(16, 11, 16);
    TPictureScaler().Draw(frame.View, target.View, {0, 0, 16, 11, 0});
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x) {
            const TTap a = TapOf(x, 7, 16), d = TapOf(y, 5, 11);
            EXPECT_EQ(target.At(x, y),
                      frame.At(a.First + (a.Weight >= 128), d.First + (d.Weight >= 128)))
                << x << "," << y;
        }
}

namespace {
// The shrinking rule written out: the source pixels under screen pixel (x, y), each weighted by
// the part of the screen pixel it covers, averaged per byte and rounded once.
std::uint32_t AreaReference(const TImage& frame, int x, int y, int width, int height)
{
    const int fw = frame.View.Width, fh = frame.View.Height;
    // In units of 1 / (width * fw) across and 1 / (height * fh) down.
    const auto overlap = [](int screen, int source, int from, int to) {
        const long lo = std::max(long{screen} * from, long{source} * to);
        const long hi = std::min(long{screen + 1} * from, long{source + 1} * to);
        return std::max(0L, hi - lo);
    };
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        long sum = 0;
        for (int sy = 0; sy < fh; ++sy)
            for (int sx = 0; sx < fw; ++sx)
                sum += overlap(x, sx, fw, width) * overlap(y, sy, fh, height) *
                       ((frame.At(sx, sy) >> shift) & 0xFF);
        const long total = long{fw} * fh;
        out |= static_cast<std::uint32_t>((sum + total / 2) / total) << shift;
    }
    return out;
}
} // namespace

TEST(ScaledPicture, APictureSmallerThanTheFrameAveragesWhatEachPixelCovers)
{
    struct Case {
        int FrameW, FrameH, W, H;
    };
    const Case cases[] = {
        {40, 30, 20, 15}, // half: each screen pixel is four source pixels
        {37, 29, 23, 11}, // source edges inside screen pixels both ways
        {7, 5, 16, 3},    // wider but lower (a stretch)
        {9, 7, 5, 20},    // narrower but higher
    };
    AtEveryLevel([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
            const TImage frame = Noise(c.FrameW, c.FrameH, 32, 17);
            TImage target(c.W + 3, c.H + 2, 32);
            std::fill(target.Bytes.begin(), target.Bytes.end(), 0xEE);
            const TPicturePlacement at{1, 2, c.W, c.H, 0};
            EXPECT_EQ(TPictureScaler().Draw(frame.View, target.View, at), Bounds(1, 2, c.W, c.H));
            for (int y = 0; y < target.View.Height; ++y)
                for (int x = 0; x < target.View.Width; ++x) {
                    const int px = x - at.Left, py = y - at.Top;
                    if (px < 0 || py < 0 || px >= c.W || py >= c.H)
                        ASSERT_EQ(target.At(x, y), 0xEEEEEEEEu) << "outside at " << x << "," << y;
                    else
                        ASSERT_EQ(target.At(x, y), AreaReference(frame, px, py, c.W, c.H))
                            << "at " << px << "," << py;
                }
        }
    });
    // Other depths: the source pixel under the screen pixel's centre.
    const TImage frame = Noise(7, 5, 16, 9);
    TImage target(3, 2, 16);
    TPictureScaler().Draw(frame.View, target.View, {0, 0, 3, 2, 0});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.At(x, y), frame.At((2 * x + 1) * 7 / 6, (2 * y + 1) * 5 / 4))
                << x << "," << y;
}
