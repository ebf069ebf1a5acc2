#pragma once

#include "pixels/ScaledPicture.h"
#include "platform/FitMode.h"

// The largest whole factor a fullscreen picture takes (a 40960 x 30720 screen): the scaler
// must widen every factor up to it.
constexpr int LargestFactor = 64;

// Where the frame goes in a window or screen of the target size, centred on black:
// - Integer: the largest whole scale that fits, at most maxFactor; a target smaller than the
//   frame shows its middle at scale 1 (Left or Top then negative);
// - Aspect: the largest picture of the frame's proportions that fits, smaller than the frame
//   where the target is;
// - Stretch: the whole target.
// Aspect and stretch come out as a whole scale where they happen to be one.
TPicturePlacement PlacePicture(int frameWidth, int frameHeight, int targetWidth, int targetHeight,
                               TFitMode mode, int maxFactor);

// The largest window scale up to the one asked for at which the frame fits an area of the given
// size (the screen's usable part), at least 1; the one asked for where the area is unknown (0).
int ScaleThatFits(int scale, int frameWidth, int frameHeight, int areaWidth, int areaHeight);
