#pragma once

#include "sprite/ImageSprite.h"

#include <cstdint>

class TForm1;

// The aircraft the player steers: speed from the keys and the heading, a 257-step turning
// cycle, the camera that follows it, and the gun.
class TPlayer : public TImageSpriteEx {
public:
    std::int32_t FireDelay = 0;
    double Speed = 0;
    double MaxSpeed = 0;
    double MinSpeed = 0;

    // The form whose input, lists, engine and layers the aircraft uses; not owned.
    TForm1* Form = nullptr;

    void Paint() override { TImageSpriteEx::Paint(); }
    void Advance(std::int32_t moveCount) override;

private:
    void Fire();
};
