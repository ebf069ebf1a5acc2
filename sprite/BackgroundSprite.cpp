#include "sprite/BackgroundSprite.h"

#include "core/Numeric.h"
#include "media/PictureCollection.h"
#include "sprite/SpriteEngine.h"

#include <algorithm>
#include <limits>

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
    // The new grids are made before the size changes, so a failed allocation leaves the old map
    // whole instead of a size that promises cells the grids do not have.
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::int32_t> chips(cells, 0);
    std::vector<bool> hitMap(cells, true);
    chips_.swap(chips);
    hitMap_.swap(hitMap);
    mapWidth_ = width;
    mapHeight_ = height;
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

namespace {
struct TRect64 {
    std::int64_t Left, Top, Right, Bottom;
};

bool Overlap64(const TRect64& a, const TRect64& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
} // namespace

void TBackgroundSprite::Paint()
{
    TDirectDrawSurface* surface = Engine() ? Engine()->Surface() : nullptr;
    if (!Image || !surface || mapWidth_ <= 0 || mapHeight_ <= 0)
        return;
    const TRect chip = Image->PatternRect(0);
    const std::int64_t cw = chip.Width(), ch = chip.Height();
    // No patterns yet (the item has not been prepared for the display): nothing to lay out.
    if (cw <= 0 || ch <= 0)
        return;
    // 64-bit cell arithmetic: a map far off the screen (or a one-pixel chip at the end of the
    // coordinate range) must not overflow.
    const TRect& sr = Engine()->SurfaceRect();
    const std::int64_t nx = (sr.Right + cw) / cw + 1;
    const std::int64_t ny = (sr.Bottom + ch) / ch + 1;
    const std::int64_t wx = Trunc32(WorldX()), wy = Trunc32(WorldY());
    const std::int64_t ox = wx % cw, oy = wy % ch;
    const std::int64_t qx = wx / cw, qy = wy / ch;
    const std::int64_t sx = qx >= 0 ? qx : 0, fx = qx >= 0 ? 0 : -qx;
    const std::int64_t sy = qy >= 0 ? qy : 0, fy = qy >= 0 ? 0 : -qy;

    auto visit = [&](std::int64_t x, std::int64_t y, std::int32_t c, std::int32_t r) {
        const std::int32_t n = chips_[Cell(c, r)];
        if (n >= 0)
            Image->Draw(*surface, Saturate32(x * cw + ox), Saturate32(y * ch + oy), n);
    };
    if (Tile) {
        for (std::int64_t y = -1; y <= ny; ++y) {
            const std::int32_t r = WrapMod(y - sy + fy, mapHeight_);
            for (std::int64_t x = -1; x <= nx; ++x)
                visit(x, y, WrapMod(x - sx + fx, mapWidth_), r);
        }
        return;
    }
    const std::int64_t ex = std::min(sx + mapWidth_ - fx, nx);
    const std::int64_t ey = std::min(sy + mapHeight_ - fy, ny);
    for (std::int64_t y = sy; y < ey; ++y)
        for (std::int64_t x = sx; x < ex; ++x)
            visit(x, y, static_cast<std::int32_t>(x - sx + fx),
                  static_cast<std::int32_t>(y - sy + fy));
}

TRect TBackgroundSprite::BoundsRect()
{
    if (Tile)
        return Engine() ? Engine()->SurfaceRect() : TRect{};
    if (!Image)
        return {};
    // Saturated edges: a wide map far along the axis keeps a sane rectangle.
    const std::int64_t left = Trunc32(WorldX()), top = Trunc32(WorldY());
    const std::int64_t width = static_cast<std::int64_t>(Image->Width()) * mapWidth_;
    const std::int64_t height = static_cast<std::int64_t>(Image->Height()) * mapHeight_;
    return {Saturate32(left), Saturate32(top), Saturate32(left + width), Saturate32(top + height)};
}

bool TBackgroundSprite::CollidesWith(TSprite& other)
{
    if (!Image || mapWidth_ < 1 || mapHeight_ < 1)
        return true;
    const TRect chip = Image->PatternRect(0);
    const std::int64_t cw = chip.Width(), ch = chip.Height();
    // Without patterns there are no cells to be solid.
    if (cw <= 0 || ch <= 0)
        return false;
    const TRect theirs = other.BoundsRect();
    const TRect own = BoundsRect();
    if (!OverlapRect(theirs, own))
        return false;
    const TRect common = IntersectRect(theirs, own);
    // Map coordinates in 64 bits: a tiled map's surface rectangle minus a far position.
    const std::int64_t wx = Trunc32(WorldX()), wy = Trunc32(WorldY());
    const TRect64 r{common.Left - wx, common.Top - wy, common.Right - wx, common.Bottom - wy};
    const TRect64 b{theirs.Left - wx, theirs.Top - wy, theirs.Right - wx, theirs.Bottom - wy};
    for (std::int64_t j = (r.Top - ch + 1) / ch; j <= r.Bottom / ch; ++j)
        for (std::int64_t i = (r.Left - cw + 1) / cw; i <= r.Right / cw; ++i)
            if (hitMap_[Cell(WrapMod(i, mapWidth_), WrapMod(j, mapHeight_))] &&
                Overlap64({i * cw, j * ch, i * cw + cw, j * ch + ch}, b))
                return true;
    return false;
}
