/*
 * Works out where a frame lands on a target and how large a window scale fits an area, in
 * whole-number arithmetic.
 */
#include "platform/PicturePlacement.h"

#include <algorithm>

TPicturePlacement PlacePicture(int frameWidth, int frameHeight, int targetWidth, int targetHeight,
                               TFitMode mode, int maxFactor)
{
    if (frameWidth <= 0 || frameHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return {0, 0, 0, 0, 1};
    // A picture larger than the target (integer, on a small screen) hangs over it evenly.
    const auto centred = [&](TPicturePlacement at) {
        // Goes negative for an oversized picture: 320 wide on a 200 wide target gives -60.
        at.Left = (targetWidth - at.Width) / 2;
        at.Top = (targetHeight - at.Height) / 2;
        return at;
    };
    if (mode == TFitMode::Integer) {
        // The tighter side decides: 640 x 480 on 1920 x 1080 gives min(3, 2) = 2.
        const int factor =
            std::clamp(std::min(targetWidth / frameWidth, targetHeight / frameHeight), 1,
                       std::max(maxFactor, 1));
        return centred(WholeScale(frameWidth, frameHeight, factor));
    }
    TPicturePlacement at{0, 0, targetWidth, targetHeight, 0};
    if (mode == TFitMode::Aspect) {
        // Compares proportions by cross-multiplying in 64 bits, without rounding or overflow. For
        // 640 x 480 on 1920 x 1080 the target is the wider, so the height stays and the width
        // becomes 1440.
        if (std::int64_t{targetWidth} * frameHeight >= std::int64_t{targetHeight} * frameWidth)
            at.Width = static_cast<int>(std::int64_t{targetHeight} * frameWidth / frameHeight);
        else
            at.Height = static_cast<int>(std::int64_t{targetWidth} * frameHeight / frameWidth);
    }
    // Factor stays 0 unless both sides are the same whole multiple of the frame; 1440 x 1080 from
    // 640 x 480 is 2.25 times, so 0.
    if (at.Width % frameWidth == 0 && at.Height % frameHeight == 0 &&
        at.Width / frameWidth == at.Height / frameHeight)
        at.Factor = at.Width / frameWidth;
    return centred(at);
}

int ScaleThatFits(int scale, int frameWidth, int frameHeight, int areaWidth, int areaHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return std::max(scale, 1);
    return std::clamp(std::min(areaWidth / frameWidth, areaHeight / frameHeight), 1,
                      std::max(scale, 1));
}
