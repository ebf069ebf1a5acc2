#pragma once

// The blended and rotated copies, drawn in software on locked surfaces. Both take the whole
// locked destination and the whole locked source surface with the pattern rectangle inside it;
// source and destination must share one pixel format (8-bit palette, 16, 24 or 32 bits), else
// nothing is drawn. Nothing outside the destination view is ever written, nothing outside the
// pattern ever read, whatever the position, size or angle.

#include "core/PixelFormat.h"
#include "core/Rect.h"

// The pattern stretched onto destRect (nearest sampling in 16.16 steps, no half-pixel offset)
// and blended with weight alpha: nothing for alpha <= 0, an opaque copy for alpha >= 255 or a
// palette destination. With transparent, source pixels equal to source.ColorKey are skipped.
void DrawBlendedPixels(const TPixelView& dest, const TRect& destRect, const TPixelView& source,
                       const TRect& patternRect, bool transparent, int alpha);

// The pattern scaled to width x height, its point (width x centerX, height x centerY) placed on
// (x, y) and turned by angle (1/256 turn, clockwise on screen); blended as DrawBlendedPixels
// (alpha >= 255 for the plain rotated copy).
void DrawRotatedPixels(const TPixelView& dest, int x, int y, int width, int height,
                       const TPixelView& source, const TRect& patternRect, double centerX,
                       double centerY, int angle, bool transparent, int alpha);
