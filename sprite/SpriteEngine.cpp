#include "sprite/SpriteEngine.h"

#include "platform/DirectDrawSurface.h"

TSpriteEngine::~TSpriteEngine()
{
    // Children reach back into the engine's count and dead list while they go.
    FreeChildren();
    deadList_.clear();
}

void TSpriteEngine::SetSurface(TDirectDrawSurface* surface)
{
    surface_ = surface;
    if (surface_) {
        surfaceRect_ = surface_->ClientRect();
        Width = surfaceRect_.Right - surfaceRect_.Left;
        Height = surfaceRect_.Bottom - surfaceRect_.Top;
    }
}

void TSpriteEngine::RemoveDead()
{
    while (!deadList_.empty())
        deadList_.back()->Free();
}

void TSpriteEngine::Draw()
{
    paintCount_ = 0;
    TSprite::Draw();
}
