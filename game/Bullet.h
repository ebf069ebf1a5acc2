#pragma once

#include "sprite/ImageSprite.h"

// A machine-gun bullet: flies straight along the heading it was fired with until it leaves
// 0 to 5000 horizontally or -3000 to 0 vertically.
class TBullet : public TImageSpriteEx {
public:
    double Speed = 0;

    void Paint() override { TImageSpriteEx::Paint(); }
    void Advance(std::int32_t moveCount) override;
};
