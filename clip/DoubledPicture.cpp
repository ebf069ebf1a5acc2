/*
 * Turns an RGB frame into separate luma and chroma planes in one pass over its pixels. The planes
 * are allocated once, in the constructor, and each Draw overwrites them, so Picture describes the
 * frame drawn last.
 */
#include "clip/DoubledPicture.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace {
// Eight bits set, the lowest on a byte boundary: 0x00FF0000 passes, while 0xF800 and 0 do not.
bool IsByteMask(std::uint32_t mask)
{
    return std::popcount(mask) == 8 && std::countr_zero(mask) % 8 == 0;
}
} // namespace

// v_ takes its size from u_, so u_ must stay declared before it.
TDoubledPicture::TDoubledPicture(int width, int height)
    : width_(width), height_(height), y_(static_cast<std::size_t>(width) * height * 4),
      u_(static_cast<std::size_t>(width) * height), v_(u_.size())
{
}

void TDoubledPicture::Draw(const TPixelView& frame)
{
    const TPixelFormat& f = frame.Format;
    if (frame.Width != width_ || frame.Height != height_ || f.BitCount != 32 ||
        !IsByteMask(f.RMask) || !IsByteMask(f.GMask) || !IsByteMask(f.BMask))
        throw std::invalid_argument("a clip's frame must be 32-bit RGB of the clip's size");
    const int rShift = std::countr_zero(f.RMask), gShift = std::countr_zero(f.GMask),
              bShift = std::countr_zero(f.BMask);
    const std::size_t lumaWidth = static_cast<std::size_t>(width_) * 2;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = frame.Row(y);
        std::uint8_t* luma = &y_[static_cast<std::size_t>(y) * 2 * lumaWidth];
        std::uint8_t* u = &u_[static_cast<std::size_t>(y) * width_];
        std::uint8_t* v = &v_[static_cast<std::size_t>(y) * width_];
        for (int x = 0; x < width_; ++x) {
            std::uint32_t p;
            // Copied bytewise, so the row needs no 4-byte alignment.
            std::memcpy(&p, in + 4 * x, 4);
            const int r = (p >> rShift) & 0xFF, g = (p >> gShift) & 0xFF, b = (p >> bShift) & 0xFF;
            // Black gives 16 and white 219 + 16 = 235, the ends of the studio range; the 128
            // rounds the division by 256.
            const auto l = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            luma[2 * x] = luma[2 * x + 1] = l;
            // Each chroma row's weights add up to 0, so any grey gives 128. The sum may be
            // negative, and the shift then rounds down.
            u[x] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            v[x] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
        // The block's lower luma row is the same as the upper one, so it is copied whole.
        std::memcpy(luma + lumaWidth, luma, lumaWidth);
    }
}

TI420Picture TDoubledPicture::Picture() const
{
    return {width_ * 2, height_ * 2, y_, u_, v_};
}
