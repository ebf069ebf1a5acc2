#pragma once

#include "pixels/ScaledPicture.h"
#include "platform/FitMode.h"

// The largest whole factor a fullscreen picture takes (a 40960 x 30720 screen): the scaler
// must widen every factor up to it.
constexpr int LargestFactor = 64;

// Where the frame goes in a window or screen of the target size, centred on black:
// - Integer: the largest whole scale that fits, at most maxFactor;
// - Aspect: the largest picture of the frame's proportions that fits;
// - Stretch: the whole target.
// Aspect and stretch come out as a whole scale where they happen to be one. A target smaller
// than the frame gets it at scale 1 from its top-left corner, cropped.
TPicturePlacement PlacePicture(int frameWidth, int frameHeight, int targetWidth, int targetHeight,
                               TFitMode mode, int maxFactor);
