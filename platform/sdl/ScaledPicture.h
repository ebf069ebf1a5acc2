#pragma once

#include "core/PixelFormat.h"

// Where a frame goes in a larger picture: a whole-number scale and the top-left corner.
struct TPicturePlacement {
    int Factor = 1;
    int Left = 0, Top = 0;
};

// The largest whole-number scale, at most maxFactor and at least 1, at which a frame fits a
// target, centred on it.
TPicturePlacement PlaceFrame(int frameWidth, int frameHeight, int targetWidth, int targetHeight,
                             int maxFactor);

// Copies the frame into the target at the placement, every pixel as a Factor x Factor block
// (nearest neighbour: no pixel is blended). Both are in the same pixel format; the block must
// lie inside the target.
void CopyScaled(const TPixelView& frame, const TPixelView& target, const TPicturePlacement& at);
