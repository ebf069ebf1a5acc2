#pragma once

#include "sprite/Sprite.h"

#include <cstdint>
#include <vector>

class TPictureCollectionItem;

// A map of picture chips laid edge to edge from the sprite's position, drawn once or tiled
// endlessly, with a hit map of solid cells for the pair test.
class TBackgroundSprite : public TSprite {
public:
    ~TBackgroundSprite() override;

    TPictureCollectionItem* Image = nullptr; // not owned
    bool Tile = false;

    std::int32_t MapWidth() const { return mapWidth_; }
    std::int32_t MapHeight() const { return mapHeight_; }
    // Resizes the map: every chip 0, every cell solid; the same size keeps the contents.
    void SetMapSize(std::int32_t width, std::int32_t height);

    // -1 / false outside the map; writes outside the map are ignored.
    std::int32_t Chips(std::int32_t x, std::int32_t y) const;
    void SetChip(std::int32_t x, std::int32_t y, std::int32_t value);
    bool HitMap(std::int32_t x, std::int32_t y) const;
    void SetHitMap(std::int32_t x, std::int32_t y, bool value);

    void Paint() override;
    TRect BoundsRect() override;
    bool CollidesWith(TSprite& other) override;

private:
    bool InMap(std::int32_t x, std::int32_t y) const
    {
        return x >= 0 && y >= 0 && x < mapWidth_ && y < mapHeight_;
    }
    std::size_t Cell(std::int32_t x, std::int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(mapWidth_) +
               static_cast<std::size_t>(x);
    }

    std::int32_t mapWidth_ = 0, mapHeight_ = 0;
    std::vector<std::int32_t> chips_;
    std::vector<bool> hitMap_;
};
