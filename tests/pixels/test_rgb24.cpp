// The pixels of a view as RGB triples, the way screenshots and replay frames are written: each
// channel widened from its mask to the full 0..255, rows without their padding.
#include "pixels/Rgb24.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// A view of width x height pixels, each `pixel`, with rows padded by 3 bytes.
struct TFilled {
    std::vector<std::uint8_t> Bytes;
    TPixelView View;

    TFilled(TPixelFormat format, std::uint32_t pixel, int width, int height)
    {
        const int bytes = format.BytesPerPixel();
        View.Width = width;
        View.Height = height;
        View.Format = format;
        View.Pitch = width * bytes + 3;
        Bytes.assign(static_cast<std::size_t>(View.Pitch) * height, 0xEE);
        View.Bits = Bytes.data();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(View.Row(y) + x * bytes, &pixel, static_cast<std::size_t>(bytes));
    }
};
} // namespace

TEST(Rgb24, EachChannelWidenedFromItsMask)
{
    struct Case {
        TPixelFormat Format;
        std::uint32_t Pixel;
        std::array<std::uint8_t, 3> Rgb;
    };
    const Case cases[] = {
        {TPixelFormat::Rgb888(), 0x00FF8000, {255, 128, 0}},
        {TPixelFormat::Rgb888(), 0x12345678, {0x34, 0x56, 0x78}}, // the top byte is no colour
        {TPixelFormat::Rgb24(), 0x0A0B0C, {10, 11, 12}},
        {TPixelFormat::Rgb565(), 0xFFFF, {255, 255, 255}}, // full channels stay full
        {TPixelFormat::Rgb565(), 0xF800, {255, 0, 0}},
        {TPixelFormat::Rgb565(), 0x07E0, {0, 255, 0}},
        {TPixelFormat::Rgb565(), 0x001F, {0, 0, 255}},
        {TPixelFormat::Rgb565(), 0x8410, {131, 129, 131}}, // 16 of 31, 32 of 63, 16 of 31
        {TPixelFormat::Rgb555(), 0x7FFF, {255, 255, 255}},
        {TPixelFormat::Rgb555(), 0x0421, {8, 8, 8}},
        {TPixelFormat::Indexed8(), 0x5A, {0, 0, 0}}, // no masks: black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.Format.BitCount << " bits, pixel 0x" << std::hex << c.Pixel);
        const TFilled image(c.Format, c.Pixel, 3, 2);
        const std::vector<std::uint8_t> rgb = Rgb24FromView(image.View);
        ASSERT_EQ(rgb.size(), 3u * 2 * 3);
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            EXPECT_EQ(rgb[i], c.Rgb[0]) << "red of pixel " << i / 3;
            EXPECT_EQ(rgb[i + 1], c.Rgb[1]) << "green of pixel " << i / 3;
            EXPECT_EQ(rgb[i + 2], c.Rgb[2]) << "blue of pixel " << i / 3;
        }
    }
}

TEST(Rgb24, RowsTopDownWithoutTheirPadding)
{
    TFilled image(TPixelFormat::Rgb888(), 0, 2, 2);
    const std::uint32_t pixels[4] = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    for (int i = 0; i < 4; ++i)
        std::memcpy(image.View.Row(i / 2) + (i % 2) * 4, &pixels[i], 4);
    EXPECT_EQ(Rgb24FromView(image.View),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    TPixelView none = image.View;
    none.Bits = nullptr;
    EXPECT_TRUE(Rgb24FromView(none).empty());
}
