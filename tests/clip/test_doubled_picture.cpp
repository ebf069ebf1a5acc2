/*
 * Draws small hand-written frames through TDoubledPicture and compares the I420 planes with known
 * colour values. Six colours in a 3 by 2 frame check the doubling, and a second test checks the
 * channel masks and the refusals.
 */
#include "clip/DoubledPicture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {
// Owns the pixels its views point into, so it must outlive them; width and height must not ask for
// more than it holds.
struct TFrame {
    std::vector<std::uint32_t> Pixels;
    TPixelView View(int width, int height, TPixelFormat format = TPixelFormat::Rgb888())
    {
        return {
            reinterpret_cast<std::uint8_t*>(Pixels.data()), width * 4, width, height, format, 0};
    }
};
} // namespace

TEST(DoubledPicture, EachPixelIsATwoByTwoBlockOfItsOwnColour)
{
    // White, black, red, green, blue and a grey: BT.601's studio-range values.
    TFrame frame{{0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080}};
    const std::uint8_t y[] = {235, 16, 82, 144, 41, 126};
    const std::uint8_t u[] = {128, 128, 90, 54, 240, 128};
    const std::uint8_t v[] = {128, 128, 240, 34, 110, 128};
    TDoubledPicture doubled(3, 2);
    doubled.Draw(frame.View(3, 2));
    const TI420Picture p = doubled.Picture();
    ASSERT_EQ(p.Width, 6);
    ASSERT_EQ(p.Height, 4);
    ASSERT_EQ(p.Y.size(), 24u);
    // Chroma has half the doubled size each way, so each source pixel gets one sample of its own
    // and no colours mix.
    ASSERT_EQ(p.U.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Pixel 4 is at column 1, row 1; its last copy (d = 3) is at row 3, column 3, so index 21.
        const int gx = i % 3, gy = i / 3;
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(p.Y[(2 * gy + d / 2) * 6 + 2 * gx + d % 2], y[i]) << i << ' ' << d;
        EXPECT_EQ(p.U[i], u[i]) << i;
        EXPECT_EQ(p.V[i], v[i]) << i;
    }
}

TEST(DoubledPicture, ReadsTheChannelsWhereTheFormatPutsThemAndRefusesOthers)
{
    TFrame bgr{{0x0000FF}}; // red, with red in the low byte
    TDoubledPicture doubled(1, 1);
    doubled.Draw(bgr.View(1, 1, {32, 0x000000FF, 0x0000FF00, 0x00FF0000}));
    EXPECT_EQ(doubled.Picture().Y[0], 82);
    EXPECT_EQ(doubled.Picture().V[0], 240);
    // Two pixels, so that the 2 by 1 view stays within the data; it is refused because the picture
    // was made for 1 by 1.
    TFrame wide{{0, 0}};
    EXPECT_THROW(doubled.Draw(wide.View(2, 1)), std::invalid_argument);
    EXPECT_THROW(doubled.Draw(wide.View(1, 1, TPixelFormat::Rgb565())), std::invalid_argument);
}
