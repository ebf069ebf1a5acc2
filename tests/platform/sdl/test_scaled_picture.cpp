// The scaled picture: where a frame goes in a window or a screen, and its pixel doubling.
#include "platform/sdl/ScaledPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

TEST(ScaledPicture, LargestWholeScaleThatFitsCentred)
{
    struct Case {
        int TargetW, TargetH, Max;
        int Factor, Left, Top;
    };
    const Case cases[] = {
        {640, 480, 8, 1, 0, 0},       // the window as today
        {1280, 960, 2, 2, 0, 0},      // --scale 2
        {1920, 1080, 8, 2, 320, 60},  // a 1080p screen: 1280 x 960 in the middle
        {2560, 1440, 8, 3, 320, 0},   // 1440p: 1920 x 1440
        {3840, 2160, 8, 4, 640, 120}, // 4K
        {1280, 1024, 8, 2, 0, 32},    // Xvfb's usual screen
        {800, 600, 8, 1, 80, 60},     // smaller than twice: scale 1, centred
        {3840, 2160, 3, 3, 960, 360}, // capped by the largest scale asked for
        {320, 200, 8, 1, 0, 0},       // too small: never below 1, never a negative corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.TargetW) + "x" + std::to_string(c.TargetH));
        const TPicturePlacement at = PlaceFrame(640, 480, c.TargetW, c.TargetH, c.Max);
        EXPECT_EQ(at.Factor, c.Factor);
        EXPECT_EQ(at.Left, c.Left);
        EXPECT_EQ(at.Top, c.Top);
    }
}

TEST(ScaledPicture, EveryPixelBecomesABlockWithoutBlending)
{
    for (int bits : {16, 24, 32}) {
        for (int factor : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, factor " + std::to_string(factor));
            const int bytes = bits / 8, w = 5, h = 3;
            std::vector<std::uint8_t> src(static_cast<std::size_t>(w * bytes + 3) * h);
            for (std::size_t i = 0; i < src.size(); ++i)
                src[i] = static_cast<std::uint8_t>(i * 37 + 11);
            TPixelView frame;
            frame.Bits = src.data();
            frame.Pitch = w * bytes + 3; // rows with padding
            frame.Width = w;
            frame.Height = h;
            frame.Format.BitCount = bits;
            const int tw = w * factor + 4, th = h * factor + 2;
            std::vector<std::uint8_t> dst(static_cast<std::size_t>(tw * bytes) * th, 0xEE);
            TPixelView target = frame;
            target.Bits = dst.data();
            target.Pitch = tw * bytes;
            target.Width = tw;
            target.Height = th;
            const TPicturePlacement at{factor, 2, 1};
            CopyScaled(frame, target, at);
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    const std::uint8_t* got = target.Row(y) + x * bytes;
                    const int fx = x - at.Left, fy = y - at.Top;
                    if (fx < 0 || fy < 0 || fx >= w * factor || fy >= h * factor) {
                        for (int b = 0; b < bytes; ++b)
                            ASSERT_EQ(got[b], 0xEE) << "outside the block at " << x << "," << y;
                        continue;
                    }
                    const std::uint8_t* want = frame.Row(fy / factor) + (fx / factor) * bytes;
                    ASSERT_EQ(std::memcmp(got, want, static_cast<std::size_t>(bytes)), 0)
                        << "at " << x << "," << y;
                }
        }
    }
}
