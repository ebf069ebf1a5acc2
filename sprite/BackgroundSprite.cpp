#include "sprite/BackgroundSprite.h"

#include "media/PictureCollection.h"
#include "platform/Numeric.h"
#include "sprite/SpriteEngine.h"

#include <algorithm>

TBackgroundSprite::~TBackgroundSprite()
{
    SetMapSize(0, 0);
}

void TBackgroundSprite::SetMapSize(std::int32_t width, std::int32_t height)
{
    if (width == mapWidth_ && height == mapHeight_)
        return;
    if (width <= 0 || height <= 0)
        width = height = 0;
    mapWidth_ = width;
    mapHeight_ = height;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    chips_.assign(cells, 0);
    hitMap_.assign(cells, true);
    if (cells == 0) {
        chips_.shrink_to_fit();
        hitMap_.shrink_to_fit();
    }
}

std::int32_t TBackgroundSprite::Chips(std::int32_t x, std::int32_t y) const
{
    return InMap(x, y) ? chips_[Cell(x, y)] : -1;
}

void TBackgroundSprite::SetChip(std::int32_t x, std::int32_t y, std::int32_t value)
{
    if (InMap(x, y))
        chips_[Cell(x, y)] = value;
}

bool TBackgroundSprite::HitMap(std::int32_t x, std::int32_t y) const
{
    return InMap(x, y) && hitMap_[Cell(x, y)];
}

void TBackgroundSprite::SetHitMap(std::int32_t x, std::int32_t y, bool value)
{
    if (InMap(x, y))
        hitMap_[Cell(x, y)] = value;
}

void TBackgroundSprite::Paint()
{
    TDirectDrawSurface* surface = Engine() ? Engine()->Surface() : nullptr;
    if (!Image || !surface || mapWidth_ <= 0 || mapHeight_ <= 0)
        return;
    const TRect chip = Image->PatternRect(0);
    const std::int32_t cw = chip.Width(), ch = chip.Height();
    // No patterns yet (the item has not been prepared for the display): nothing to lay out.
    if (cw <= 0 || ch <= 0)
        return;
    const TRect& sr = Engine()->SurfaceRect();
    const std::int32_t nx = (sr.Right + cw) / cw + 1;
    const std::int32_t ny = (sr.Bottom + ch) / ch + 1;
    const std::int32_t wx = Trunc32(WorldX()), wy = Trunc32(WorldY());
    const std::int32_t ox = wx % cw, oy = wy % ch;
    const std::int32_t qx = wx / cw, qy = wy / ch;
    const std::int32_t sx = qx >= 0 ? qx : 0, fx = qx >= 0 ? 0 : -qx;
    const std::int32_t sy = qy >= 0 ? qy : 0, fy = qy >= 0 ? 0 : -qy;

    auto visit = [&](std::int32_t x, std::int32_t y, std::int32_t c, std::int32_t r) {
        const std::int32_t n = chips_[Cell(c, r)];
        if (n >= 0)
            Image->Draw(*surface, x * cw + ox, y * ch + oy, n);
    };
    if (Tile) {
        for (std::int32_t y = -1; y <= ny; ++y) {
            const std::int32_t r = WrapMod(
                static_cast<std::int32_t>((static_cast<std::int64_t>(y) - sy + fy) % mapHeight_),
                mapHeight_);
            for (std::int32_t x = -1; x <= nx; ++x) {
                const std::int32_t c = WrapMod(
                    static_cast<std::int32_t>((static_cast<std::int64_t>(x) - sx + fx) % mapWidth_),
                    mapWidth_);
                visit(x, y, c, r);
            }
        }
        return;
    }
    const std::int64_t ex =
        std::min<std::int64_t>(static_cast<std::int64_t>(sx) + mapWidth_ - fx, nx);
    const std::int64_t ey =
        std::min<std::int64_t>(static_cast<std::int64_t>(sy) + mapHeight_ - fy, ny);
    for (std::int64_t y = sy; y < ey; ++y)
        for (std::int64_t x = sx; x < ex; ++x)
            visit(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                  static_cast<std::int32_t>(x - sx + fx), static_cast<std::int32_t>(y - sy + fy));
}

TRect TBackgroundSprite::BoundsRect()
{
    if (Tile)
        return Engine() ? Engine()->SurfaceRect() : TRect{};
    if (!Image)
        return {};
    return Bounds(Trunc32(WorldX()), Trunc32(WorldY()), Image->Width() * mapWidth_,
                  Image->Height() * mapHeight_);
}

bool TBackgroundSprite::CollidesWith(TSprite& other)
{
    if (!Image || mapWidth_ < 1 || mapHeight_ < 1)
        return true;
    const TRect chip = Image->PatternRect(0);
    const std::int32_t cw = chip.Width(), ch = chip.Height();
    if (cw <= 0 || ch <= 0)
        return false;
    TRect b = other.BoundsRect();
    const TRect s = BoundsRect();
    if (!OverlapRect(b, s))
        return false;
    TRect r = IntersectRect(b, s);
    const std::int32_t wx = Trunc32(WorldX()), wy = Trunc32(WorldY());
    r = {r.Left - wx, r.Top - wy, r.Right - wx, r.Bottom - wy};
    b = {b.Left - wx, b.Top - wy, b.Right - wx, b.Bottom - wy};
    for (std::int32_t j = (r.Top - ch + 1) / ch; j <= r.Bottom / ch; ++j)
        for (std::int32_t i = (r.Left - cw + 1) / cw; i <= r.Right / cw; ++i)
            if (hitMap_[Cell(WrapMod(i, mapWidth_), WrapMod(j, mapHeight_))] &&
                OverlapRect(Bounds(i * cw, j * ch, cw, ch), b))
                return true;
    return false;
}
