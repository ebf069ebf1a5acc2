// Surfaces own their pixels; whatever writes them must drop what keyed copies cached about them.
#include "platform/DirectDrawSurface.h"
#include "platform/SurfaceLock.h"

#include "pixels/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks that a surface written to after a keyed copy shows the new pixel in the next one, and
// that a lock ends with the TSurfaceLock that took it. The first test draws the same source twice
// with one write between, in three pixel formats. The second nests a whole and a partial lock,
// then asks for a rectangle that does not fit.
constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor White = RGBColor(255, 255, 255);

TEST(Surface, WrittenPixelsReachTheNextKeyedCopy)
{
    for (const TPixelFormat format :
         {TPixelFormat::Rgb888(), TPixelFormat::Rgb24(), TPixelFormat::Rgb565()}) {
        TDirectDrawSurface source(16, 2, format), dest(16, 2, format);
        source.Fill(0);
        source.SetColorKey(0);
        dest.Fill(dest.MatchColor(White));
        // All keyed: nothing drawn, and the source's runs now say so.
        dest.Draw(0, 0, source, source.ClientRect(), true);
        ASSERT_EQ(pixeltest::GetPixel(dest.View(), 5, 1), dest.MatchColor(White));

        // Red is the top byte of the 24 bits, so the pixel must match MatchColor(Red) in each
        // format.
        const std::uint32_t red = 0xFF0000;
        source.WriteRGB(5, 1, 1, 1, &red);
        dest.Draw(0, 0, source, source.ClientRect(), true);
        EXPECT_EQ(pixeltest::GetPixel(dest.View(), 5, 1), dest.MatchColor(Red)) << format.BitCount;
        // The neighbour still holds the key colour 0, so the second copy must leave it white.
        EXPECT_EQ(pixeltest::GetPixel(dest.View(), 4, 1), dest.MatchColor(White));
    }
}

TEST(Surface, ALockIsGivenBackWithItsScope)
{
    TDirectDrawSurface s(8, 8, TPixelFormat::Rgb888());
    {
        const TSurfaceLock whole(s);
        ASSERT_TRUE(whole);
        EXPECT_TRUE(s.Locked());
        EXPECT_EQ(whole.View().Width, 8);
        const TSurfaceLock part(s, {2, 3, 4, 8});
        ASSERT_TRUE(part);
        // Left 2, top 3: row 3 of the whole view plus 2 pixels of 4 bytes each.
        EXPECT_EQ(part.View().Bits, whole.View().Row(3) + 2 * 4);
    }
    EXPECT_FALSE(s.Locked());
    {
        // The right edge 9 is past the width of 8: the lock is refused, not cut down to fit.
        const TSurfaceLock outside(s, {4, 4, 9, 5});
        EXPECT_FALSE(outside);
        EXPECT_FALSE(s.Locked());
    }
    EXPECT_FALSE(s.Locked());
}

} // namespace
