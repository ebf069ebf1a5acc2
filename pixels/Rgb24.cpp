/*
 * Turns a view into a tight byte vector by loading each pixel at the view's depth and scaling its
 * three masked channels apart. A view without bits or area gives an empty vector.
 */
#include "pixels/Rgb24.h"

#include "pixels/PixelIo.h"

#include <bit>

namespace {
std::uint8_t Widen(std::uint32_t pixel, std::uint32_t mask)
{
    // A zero mask would make max 0 and divide by it. With mask 0xF800, shift is 11 and max 31, so
    // a channel value of 16 gives 16 * 255 / 31 = 131, rounded down.
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}
} // namespace

std::vector<std::uint8_t> Rgb24FromView(const TPixelView& view)
{
    std::vector<std::uint8_t> rgb;
    if (!view.Bits || view.Width <= 0 || view.Height <= 0)
        return rgb;
    rgb.reserve(static_cast<std::size_t>(view.Width) * static_cast<std::size_t>(view.Height) * 3);
    const int bpp = view.Format.BytesPerPixel();
    WithPixelIo(bpp, [&]<typename TIo>(TIo) {
        for (int y = 0; y < view.Height; ++y) {
            const std::uint8_t* row = view.Row(y);
            for (int x = 0; x < view.Width; ++x) {
                const std::uint32_t pixel = TIo::Load(row + static_cast<std::ptrdiff_t>(x) * bpp);
                rgb.push_back(Widen(pixel, view.Format.RMask));
                rgb.push_back(Widen(pixel, view.Format.GMask));
                rgb.push_back(Widen(pixel, view.Format.BMask));
            }
        }
    });
    return rgb;
}
