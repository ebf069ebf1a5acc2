/*
 * Enlarges a frame by a whole factor into a larger pixel buffer. PlaceFrame works out the factor
 * and corner from the sizes alone, and CopyScaled takes them to widen each source row once, then
 * repeats the result down its block. The copy does no bounds check, so the placement has to fit
 * the target before it gets there.
 */
#include "platform/sdl/ScaledPicture.h"

#include <algorithm>
#include <cstring>

TPicturePlacement PlaceFrame(int frameWidth, int frameHeight, int targetWidth, int targetHeight,
                             int maxFactor)
{
    TPicturePlacement at;
    if (frameWidth <= 0 || frameHeight <= 0)
        return at;
    // Integer division rounds down: a 320 x 200 frame on 1024 x 768 with maxFactor 4 gets min(3,
    // 3) = 3, then Left 32 and Top 84. A frame larger than the target still gets 1.
    at.Factor = std::clamp(std::min(targetWidth / frameWidth, targetHeight / frameHeight), 1,
                           std::max(maxFactor, 1));
    at.Left = std::max(0, (targetWidth - frameWidth * at.Factor) / 2);
    at.Top = std::max(0, (targetHeight - frameHeight * at.Factor) / 2);
    return at;
}

namespace {
template <class Pixel>
void WidenRow(const std::uint8_t* source, std::uint8_t* target, int width, int factor)
{
    for (int x = 0; x < width; ++x) {
        Pixel p;
        // Goes through memcpy because a row of bytes need not be aligned for Pixel.
        std::memcpy(&p, source + x * sizeof(Pixel), sizeof(Pixel));
        for (int i = 0; i < factor; ++i, target += sizeof(Pixel))
            std::memcpy(target, &p, sizeof(Pixel));
    }
}

void WidenRow24(const std::uint8_t* source, std::uint8_t* target, int width, int factor)
{
    for (int x = 0; x < width; ++x, source += 3)
        for (int i = 0; i < factor; ++i, target += 3)
            std::memcpy(target, source, 3);
}
} // namespace

void CopyScaled(const TPixelView& frame, const TPixelView& target, const TPicturePlacement& at)
{
    // Rounds up to whole bytes, so 15 bits would take 2.
    const int bytes = (frame.Format.BitCount + 7) / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(frame.Width) * bytes * at.Factor;
    for (int y = 0; y < frame.Height; ++y) {
        std::uint8_t* first = target.Row(at.Top + y * at.Factor) + at.Left * bytes;
        const std::uint8_t* source = frame.Row(y);
        switch (bytes) {
        case 4:
            WidenRow<std::uint32_t>(source, first, frame.Width, at.Factor);
            break;
        case 3:
            WidenRow24(source, first, frame.Width, at.Factor);
            break;
        case 2:
            WidenRow<std::uint16_t>(source, first, frame.Width, at.Factor);
            break;
        default:
            WidenRow<std::uint8_t>(source, first, frame.Width, at.Factor);
            break;
        }
        // The other rows of the block are the first one again.
        for (int i = 1; i < at.Factor; ++i)
            std::memcpy(target.Row(at.Top + y * at.Factor + i) + at.Left * bytes, first, rowBytes);
    }
}
