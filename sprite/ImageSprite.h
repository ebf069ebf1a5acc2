#pragma once

#include "sprite/Sprite.h"

#include <cstdint>

class TPictureCollectionItem;
class TDirectDrawSurface;

// A sprite showing one pattern of an image item, centred in its box, animated through a run of
// patterns, optionally wrapping around the screen and testing pairs pixel by pixel.
class TImageSprite : public TSprite {
public:
    std::int32_t FrameCount = 0;
    bool LoopFrames = false;
    double FramePos = 0;
    double FrameSpeed = 0;
    std::int32_t FirstPattern = 0;
    TPictureCollectionItem* Image = nullptr; // not owned
    bool PixelExact = false;
    bool ScreenWrap = false;

    std::int32_t CurrentPattern() const;
    // Where the picture's top-left corner goes: BoundsRect shifted to centre the picture.
    TRect DrawRect();

    void Paint() override;
    void Advance(std::int32_t moveCount) override;
    TRect BoundsRect() override;
    bool CollidesWith(TSprite& other) override;
};

// An image sprite stretched to its own box, rotated by Angle about its centre and blended by
// Alpha; always painted while a surface is bound.
class TImageSpriteEx : public TImageSprite {
public:
    std::int32_t Angle = 0;
    std::int32_t Alpha = 255;

    void Paint() override;
    TRect BoundsRect() override;
    bool CollidesWith(TSprite& other) override;

protected:
    TRect Box() const;
};

// Whether two patterns placed on the screen with their top-left corners at (x1, y1) and
// (x2, y2) have a pixel that is opaque in both; locks are always released.
bool PixelsOverlap(TDirectDrawSurface* s1, TDirectDrawSurface* s2, const TRect& r1, const TRect& r2,
                   int x1, int y1, int x2, int y2);
