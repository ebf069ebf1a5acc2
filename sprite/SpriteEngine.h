#pragma once

#include "sprite/Sprite.h"

#include <vector>

class TDirectDrawSurface;

// The root of the sprite tree: the camera (its X and Y), the screen size (its Width and Height),
// the surface sprites paint on, and the list of sprites killed and waiting to be freed.
class TSpriteEngine : public TSprite {
public:
    TSpriteEngine() = default;
    ~TSpriteEngine() override;

    std::int32_t SpriteCount() const { return spriteCount_; }
    const std::vector<TSprite*>& DeadList() const { return deadList_; }
    std::int32_t PaintCount() const { return paintCount_; }
    TDirectDrawSurface* Surface() const { return surface_; }
    const TRect& SurfaceRect() const { return surfaceRect_; }

    void SetSurface(TDirectDrawSurface* surface);
    // Frees every killed sprite, the last killed first.
    void RemoveDead();
    void Draw() override;

private:
    friend class TSprite;
    std::int32_t spriteCount_ = 0;
    std::vector<TSprite*> deadList_;
    std::int32_t paintCount_ = 0;
    TDirectDrawSurface* surface_ = nullptr;
    TRect surfaceRect_;
};
