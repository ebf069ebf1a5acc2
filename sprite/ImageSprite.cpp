/*
 * Animates, places, paints and collides picture sprites. Advance changes the frame position, from
 * which CurrentPattern derives the pattern that both painting and the pixel test use. DrawRect
 * builds on the virtual BoundsRect, so wrapping moves the picture and its pixel test alike.
 * PixelsOverlap compares the boxes first and then reads both surfaces under lock. The stretched
 * kind reports the whole surface as its bounds and works from Box instead.
 */
#include "sprite/ImageSprite.h"

#include "core/Numeric.h"
#include "media/PictureCollection.h"
#include "pixels/PixelIo.h"
#include "platform/DirectDrawSurface.h"
#include "platform/SurfaceLock.h"
#include "sprite/SpriteEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {
// The position moved into -size + 1 .. edge, so that a sprite leaving one edge of the surface
// reappears at the other; left alone when the span is not a positive 32-bit value.
std::int32_t WrapAround(std::int32_t pos, std::int32_t edge, std::int32_t size)
{
    // In 64 bits because the sum may pass the 32-bit limit. With edge 640 and size 32 the span is
    // 672: position 650 becomes -22, while 640 stays.
    const std::int64_t span = static_cast<std::int64_t>(edge) + size;
    if (span <= 0 || span > std::numeric_limits<std::int32_t>::max())
        return pos;
    const auto s = static_cast<std::int32_t>(span);
    pos = WrapMod(pos, s);
    return pos > edge ? pos - s : pos;
}
} // namespace

std::int32_t TImageSprite::CurrentPattern() const
{
    // Saturated: a run far past the item's patterns just draws nothing.
    return Saturate32(static_cast<std::int64_t>(FirstPattern) + Trunc32(FramePos));
}

void TImageSprite::Advance(std::int32_t moveCount)
{
    FramePos += FrameSpeed * moveCount;
    if (LoopFrames) {
        FramePos = FrameCount > 0 ? WrapModFloat(FrameCount, FramePos) : 0;
        return;
    }
    // A run that does not loop stops on its last frame and loses its speed. The negated tests also
    // catch NaN, which fails both comparisons. With FrameCount 0 and position 0 this step gives
    // -1, and the next test raises it to 0.
    if (!(FrameCount > FramePos)) {
        FramePos = FrameCount - 1.0;
        FrameSpeed = 0;
    }
    if (!(FramePos >= 0)) {
        FramePos = 0;
        FrameSpeed = 0;
    }
}

TRect TImageSprite::BoundsRect()
{
    std::int32_t x = Trunc32(WorldX());
    std::int32_t y = Trunc32(WorldY());
    if (ScreenWrap && Engine()) {
        const TRect& sr = Engine()->SurfaceRect();
        x = WrapAround(x, sr.Right, Width);
        y = WrapAround(y, sr.Bottom, Height);
    }
    return Bounds(x, y, Width, Height);
}

TRect TImageSprite::DrawRect()
{
    TRect r = BoundsRect();
    if (!Image)
        return r;
    // The shift and the shifted edges in 64 bits, held at the 32-bit limits like BoundsRect.
    const auto dx = static_cast<std::int32_t>((std::int64_t{Width} - Image->Width()) / 2);
    const auto dy = static_cast<std::int32_t>((std::int64_t{Height} - Image->Height()) / 2);
    // A picture 20 wide in a box 32 wide shifts by 6, one 40 wide by -4. All edges shift alike, so
    // away from the limits the result has the sprite's size, not the picture's.
    return {SaturatedSum(r.Left, dx), SaturatedSum(r.Top, dy), SaturatedSum(r.Right, dx),
            SaturatedSum(r.Bottom, dy)};
}

void TImageSprite::Paint()
{
    TDirectDrawSurface* surface = Engine() ? Engine()->Surface() : nullptr;
    if (!Image || !surface)
        return;
    const TRect r = DrawRect();
    Image->Draw(*surface, r.Left, r.Top, CurrentPattern());
}

bool TImageSprite::CollidesWith(TSprite& other)
{
    auto* that = dynamic_cast<TImageSprite*>(&other);
    // Only this sprite's PixelExact is asked, so swapping the two sprites can change the answer.
    if (!that || !PixelExact || !Image || !that->Image)
        return true;
    const std::int32_t p1 = CurrentPattern(), p2 = that->CurrentPattern();
    const TRect d1 = DrawRect(), d2 = that->DrawRect();
    return PixelsOverlap(Image->PatternSurface(p1), that->Image->PatternSurface(p2),
                         Image->PatternRect(p1), that->Image->PatternRect(p2), d1.Left, d1.Top,
                         d2.Left, d2.Top);
}

bool PixelsOverlap(TDirectDrawSurface* s1, TDirectDrawSurface* s2, const TRect& r1, const TRect& r2,
                   int x1, int y1, int x2, int y2)
{
    // The offsets in 64 bits: sprites at opposite ends of the coordinate range must not overflow.
    const std::int64_t dx64 = static_cast<std::int64_t>(x2) - x1;
    const std::int64_t dy64 = static_cast<std::int64_t>(y2) - y1;
    const int w1 = r1.Width(), h1 = r1.Height(), w2 = r2.Width(), h2 = r2.Height();
    // Strict comparisons, so boxes that merely touch do not hit. Without two surfaces to read,
    // this is the whole answer.
    const bool hit = 0 < dx64 + w2 && dx64 < w1 && 0 < dy64 + h2 && dy64 < h1;
    if (!s1 || !s2 || !hit)
        return hit;
    // Overlapping pictures lie less than a picture's size apart, so the offsets fit 32 bits.
    const int dx = static_cast<int>(dx64), dy = static_cast<int>(dy64);

    // Each region is the part of its pattern that the other may cover. With dx 10 and both
    // pictures 32 wide, a keeps columns 10 to 31 of the first, b starts at column 0 of the second,
    // and w becomes 22.
    TRect a =
        IntersectRect(Bounds(r1.Left + std::max(dx, 0), r1.Top + std::max(dy, 0), w1, h1), r1);
    TRect b =
        IntersectRect(Bounds(r2.Left + std::max(-dx, 0), r2.Top + std::max(-dy, 0), w2, h2), r2);
    const int w = std::min(a.Width(), b.Width()), h = std::min(a.Height(), b.Height());
    if (w <= 0 || h <= 0)
        return false;
    a = IntersectRect(a, Bounds(a.Left, a.Top, w, h));
    b = IntersectRect(b, Bounds(b.Left, b.Top, w, h));

    // One lock per surface; a surface shared by both patterns is locked once, over the box
    // that holds both regions. A region outside its surface fails the lock.
    const bool shared = s2 == s1;
    const TRect lock1 = shared ? TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top),
                                       std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)}
                               : a;
    const TSurfaceLock locked1(*s1, lock1);
    if (!locked1)
        return false;
    std::optional<TSurfaceLock> locked2;
    if (!shared) {
        locked2.emplace(*s2, b);
        if (!*locked2)
            return false;
    }
    const TPixelView& v1 = locked1.View();
    const TPixelView& v2 = shared ? v1 : locked2->View();
    const TRect lock2 = shared ? lock1 : b;
    // Pixels of different depths are not compared: the overlapping boxes already count as a hit.
    if (v1.Format.BitCount != v2.Format.BitCount)
        return true;
    const int bits = v1.Format.BitCount;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const int bpp = bits / 8;
    const std::uint32_t k1 = s1->ColorKey(), k2 = s2->ColorKey();
    return WithPixelIo(bpp, [&]<typename TIo>(TIo) {
        for (int j = 0; j < h; ++j) {
            // Rows and columns count from the corner of the locked box. On a shared surface with a
            // at column 10 and b at 40, the box starts at 10 and b is read 30 pixels in.
            const std::uint8_t* p1 = v1.Row(a.Top - lock1.Top + j) + (a.Left - lock1.Left) * bpp;
            const std::uint8_t* p2 = v2.Row(b.Top - lock2.Top + j) + (b.Left - lock2.Left) * bpp;
            for (int i = 0; i < w; ++i, p1 += bpp, p2 += bpp)
                if (TIo::Load(p1) != k1 && TIo::Load(p2) != k2)
                    return true;
        }
        return false;
    });
}

TRect TImageSpriteEx::Box() const
{
    return Bounds(Trunc32(WorldX()), Trunc32(WorldY()), Width, Height);
}

void TImageSpriteEx::Paint()
{
    TDirectDrawSurface* surface = Engine() ? Engine()->Surface() : nullptr;
    if (!Image || !surface)
        return;
    const TRect box = Box();
    const std::int32_t n = CurrentPattern();
    // Only the low eight bits decide, so an Angle of 256 is drawn unrotated, like 0.
    if ((Angle & 255) != 0) {
        const std::int32_t cx =
            static_cast<std::int32_t>((static_cast<std::int64_t>(box.Left) + box.Right) / 2);
        const std::int32_t cy =
            static_cast<std::int32_t>((static_cast<std::int64_t>(box.Top) + box.Bottom) / 2);
        if (Alpha >= 255)
            Image->DrawRotated(*surface, cx, cy, Width, Height, n, 0.5, 0.5, Angle);
        else
            Image->DrawRotatedBlended(*surface, cx, cy, Width, Height, n, 0.5, 0.5, Angle, Alpha);
    } else if (Alpha >= 255) {
        Image->DrawScaled(*surface, box, n);
    } else {
        Image->DrawBlended(*surface, box, n, Alpha);
    }
}

// The whole surface, so that the overlap test in TSprite::Draw does not drop a sprite whose
// rotated picture reaches outside its box.
TRect TImageSpriteEx::BoundsRect()
{
    return Engine() ? Engine()->SurfaceRect() : TRect{};
}

bool TImageSpriteEx::CollidesWith(TSprite& other)
{
    const TRect own = Box();
    auto* that = dynamic_cast<TImageSpriteEx*>(&other);
    // A sprite of this kind is asked for its Box, because its BoundsRect is the whole surface.
    const TRect theirs = that ? that->Box() : other.BoundsRect();
    return OverlapRect(own, theirs);
}
