#pragma once

// The display layer's keyed block copies on locked pixels. Source and destination must share
// one pixel format, else nothing is drawn; nothing outside the destination is ever written.

#include "core/PixelFormat.h"
#include "core/Rect.h"

#include <cstdint>
#include <vector>

// Where the opaque pixels of a source surface lie for its colour key, row by row, so that a
// keyed copy can skip keyed stretches without looking at them and copy opaque stretches whole.
//
// The owner (the surface) keeps one per surface and passes it to every keyed copy from that
// surface. The copy rebuilds it by itself when the view's address, pitch, size, format or
// colour key differ from those it was built for; the owner must call Invalidate() whenever the
// pixels change in any other way (a write lock, a fill, a copy or text onto the surface, a
// picture loaded into it). Runs that are stale only in their pixels never make a copy read or
// write outside its rectangles, but they do copy wrong pixels. Building costs about one
// uncached copy of the whole surface, so surfaces that change every frame are better copied
// without one.
class TKeyedRuns {
public:
    void Invalidate() { valid_ = false; }
    bool Valid() const { return valid_; }

    // Builds the runs for the view unless they are already valid for it; false when the view
    // cannot be copied from (then the runs stay invalid).
    bool Update(const TPixelView& source);

    // A stretch of row pixels [Start, Start + Length): Solid when none of them is keyed, else
    // mixed (each pixel still compared with the key). Pixels outside every segment are keyed.
    struct TSegment {
        std::uint32_t Start = 0;
        std::uint32_t Length = 0;
        bool Solid = false;
    };
    // The segments of one row, left to right.
    const TSegment* RowBegin(int y) const { return segments_.data() + rowFirst_[y]; }
    const TSegment* RowEnd(int y) const { return segments_.data() + rowFirst_[y + 1]; }

private:
    bool valid_ = false;
    const std::uint8_t* bits_ = nullptr;
    int pitch_ = 0, width_ = 0, height_ = 0;
    TPixelFormat format_;
    std::uint32_t key_ = 0;
    int simdLevel_ = -1; // the run lengths suit the loops of one SIMD level
    std::vector<std::uint32_t> rowFirst_;
    std::vector<TSegment> segments_;
};

// Keyed one-to-one copy of srcRect of source with its top-left corner at (x, y): whatever part
// falls outside the destination or outside the source is cut from both rectangles alike. With
// keyed, source pixels whose colour bits equal source.ColorKey leave the destination unchanged.
void KeyedCopy(const TPixelView& dest, int x, int y, const TPixelView& source, const TRect& srcRect,
               bool keyed);
// The same through the source's cached runs (brought up to date first; see TKeyedRuns).
void KeyedCopy(const TPixelView& dest, int x, int y, const TPixelView& source, const TRect& srcRect,
               bool keyed, TKeyedRuns& runs);

// srcRect stretched onto destRect by nearest sampling in 16.16 steps (destination pixel DX
// columns and DY rows into destRect takes source pixel (srcRect.Left + DX x SX shr 16, ...)
// with SX = srcRect width x 65536 div destRect width), clipped to the destination. Nothing when
// destRect is empty or srcRect does not lie inside the source. At equal sizes this is KeyedCopy.
void KeyedStretchCopy(const TPixelView& dest, const TRect& destRect, const TPixelView& source,
                      const TRect& srcRect, bool keyed);
void KeyedStretchCopy(const TPixelView& dest, const TRect& destRect, const TPixelView& source,
                      const TRect& srcRect, bool keyed, TKeyedRuns& runs);
