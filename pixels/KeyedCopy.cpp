/*
 * Copies pixel rectangles between surfaces of one format, leaving out pixels that match the
 * source's colour key. The plain copy clips both rectangles and runs one row loop over every line.
 * The cached copy first lets TKeyedRuns scan the whole source into segments per row, then copies
 * solid segments as blocks, compares mixed ones pixel by pixel and never visits the gaps between
 * them. The stretch copies use the cached path when no scaling is needed, and otherwise hand the
 * work to the software renderer.
 */
#include "pixels/KeyedCopy.h"

#include "pixels/PixelLoops.h"
#include "pixels/SoftwareRenderer.h"

#include <algorithm>
#include <cstring>

namespace {

// Opaque runs at least SolidMin long are copied whole; shorter ones are gathered, with the keyed
// gaps between them when those are shorter than MergeGap, into mixed stretches compared pixel by
// pixel, which beats many short copies. The wider and cheaper the compare (AVX-512 masked stores
// never read the destination), the longer the stretches worth comparing.
struct TRunRule {
    std::uint32_t SolidMin, MergeGap;
};

// With {8, 2}, a run of 8 pixels is already copied whole, and only a gap of a single keyed pixel
// is merged. With {256, 64}, a gap of 63 still merges and one of 64 does not.
TRunRule RunRule(TSimdLevel level)
{
    switch (level) {
    case TSimdLevel::Avx512:
        return {256, 64};
    case TSimdLevel::Avx2:
        return {64, 32};
    default:
        return {8, 2};
    }
}

struct TCopyClip {
    std::int64_t DestX, DestY, SrcX, SrcY, Width, Height;
};

// Both rectangles cut alike by the destination's and the source's edges.
bool ClipCopy(const TPixelView& dest, int x, int y, const TPixelView& source, const TRect& srcRect,
              TCopyClip& c)
{
    // The sums are done in 64 bits, so that coordinates near the limits of int cannot overflow.
    std::int64_t sl = srcRect.Left, st = srcRect.Top;
    std::int64_t dx = x, dy = y;
    // Cutting the source's left edge moves the destination by as much: with Left -3 and x 10, the
    // copy starts at source column 0 and destination column 13.
    if (sl < 0) {
        dx -= sl;
        sl = 0;
    }
    if (st < 0) {
        dy -= st;
        st = 0;
    }
    const std::int64_t sr = std::min<std::int64_t>(srcRect.Right, source.Width);
    const std::int64_t sb = std::min<std::int64_t>(srcRect.Bottom, source.Height);
    // The reverse case: with dx -5, the first five source columns fall outside the destination, so
    // sl grows by 5.
    if (dx < 0) {
        sl -= dx;
        dx = 0;
    }
    if (dy < 0) {
        st -= dy;
        dy = 0;
    }
    // The smaller of what remains on either side wins. A rectangle wholly outside gives a width or
    // height of zero or less, which the return value reports as nothing to copy.
    c = {dx, dy, sl, st, std::min(sr - sl, dest.Width - dx), std::min(sb - st, dest.Height - dy)};
    return c.Width > 0 && c.Height > 0;
}

bool PrepareCopy(const TPixelView& dest, const TPixelView& source, bool keyed, TPixelOp& op)
{
    // DescribeFormat must run first, as it fills in the layout that both UsableView checks rely
    // on.
    if (!DescribeFormat(dest.Format, op.Layout) || !SameFormat(dest.Format, source.Format) ||
        !UsableView(dest, op.Layout) || !UsableView(source, op.Layout))
        return false;
    op.Keyed = keyed;
    // Pixels are masked before they are compared, so a key with bits outside the colour mask would
    // never match unless it were masked too.
    op.Key = source.ColorKey & op.Layout.ColourMask;
    return true;
}

template <int Bytes>
void FindRuns(const TPixelView& source, std::uint32_t mask, std::uint32_t key, TRunRule rule,
              std::vector<std::uint32_t>& rowFirst, std::vector<TKeyedRuns::TSegment>& segments)
{
    const auto width = static_cast<std::uint32_t>(source.Width);
    for (int y = 0; y < source.Height; ++y) {
        // Each row records the index of its first segment, and one more entry after the last row
        // closes the table. Row y therefore ends where y + 1 begins, and a fully keyed row has an
        // empty range.
        rowFirst.push_back(static_cast<std::uint32_t>(segments.size()));
        const std::uint8_t* row = source.Row(y);
        TKeyedRuns::TSegment open;
        bool isOpen = false;
        const auto close = [&] {
            if (isOpen)
                segments.push_back(open);
            isOpen = false;
        };
        std::uint32_t x = 0;
        while (x < width) {
            while (x < width && (TPixelIo<Bytes>::Load(row + x * Bytes) & mask) == key)
                ++x;
            if (x == width)
                break;
            const std::uint32_t start = x;
            while (x < width && (TPixelIo<Bytes>::Load(row + x * Bytes) & mask) != key)
                ++x;
            const std::uint32_t length = x - start;
            if (length >= rule.SolidMin) {
                // The pending segment is stored before the solid one, which keeps a row's segments
                // in left-to-right order; the cached copy relies on that order to stop early.
                close();
                segments.push_back({start, length, true});
            } else if (isOpen && start - (open.Start + open.Length) < rule.MergeGap) {
                // Under {8, 2}, opaque pixels 0 to 2 and 4 to 8 with a keyed pixel 3 become one
                // segment of start 0 and length 9. It now contains a keyed pixel, so it can no
                // longer be solid.
                open.Length = x - open.Start;
                open.Solid = false;
            } else {
                close();
                // A short run that merges with nothing stays solid and is still copied whole.
                open = {start, length, true};
                isOpen = true;
            }
        }
        // A pending segment must not carry over into the next row, whose columns start again at 0.
        close();
    }
    rowFirst.push_back(static_cast<std::uint32_t>(segments.size()));
}

} // namespace

bool TKeyedRuns::Update(const TPixelView& source)
{
    TPixelLayout layout;
    if (!DescribeFormat(source.Format, layout) || !UsableView(source, layout)) {
        valid_ = false;
        return false;
    }
    const std::uint32_t key = source.ColorKey & layout.ColourMask;
    // Only the view's description is compared, not its pixels. The SIMD level counts because it
    // chooses the run rule.
    if (valid_ && bits_ == source.Bits && pitch_ == source.Pitch && width_ == source.Width &&
        height_ == source.Height && SameFormat(format_, source.Format) && key_ == key &&
        simdLevel_ == static_cast<int>(SimdLevel()))
        return true;
    rowFirst_.clear();
    segments_.clear();
    const TRunRule rule = RunRule(SimdLevel());
    // The pixel size is a template argument, so it is settled once per scan rather than for each
    // pixel.
    switch (layout.Bytes) {
    case 1:
        FindRuns<1>(source, layout.ColourMask, key, rule, rowFirst_, segments_);
        break;
    case 2:
        FindRuns<2>(source, layout.ColourMask, key, rule, rowFirst_, segments_);
        break;
    case 3:
        FindRuns<3>(source, layout.ColourMask, key, rule, rowFirst_, segments_);
        break;
    default:
        FindRuns<4>(source, layout.ColourMask, key, rule, rowFirst_, segments_);
        break;
    }
    bits_ = source.Bits;
    pitch_ = source.Pitch;
    width_ = source.Width;
    height_ = source.Height;
    format_ = source.Format;
    key_ = key;
    simdLevel_ = static_cast<int>(SimdLevel());
    valid_ = true;
    return true;
}

void KeyedCopy(const TPixelView& dest, int x, int y, const TPixelView& source, const TRect& srcRect,
               bool keyed)
{
    TPixelOp op;
    TCopyClip c;
    if (!PrepareCopy(dest, source, keyed, op) || !ClipCopy(dest, x, y, source, srcRect, c))
        return;
    const int bytes = op.Layout.Bytes;
    const TSpanRow row = SelectSpanRow(op);
    std::uint8_t* out = dest.Row(static_cast<int>(c.DestY)) + c.DestX * bytes;
    const std::uint8_t* in = source.Row(static_cast<int>(c.SrcY)) + c.SrcX * bytes;
    for (std::int64_t i = 0; i < c.Height; ++i, out += dest.Pitch, in += source.Pitch)
        row(out, in, static_cast<int>(c.Width), op);
}

void KeyedCopy(const TPixelView& dest, int x, int y, const TPixelView& source, const TRect& srcRect,
               bool keyed, TKeyedRuns& runs)
{
    // Without a key there is nothing to skip, so the runs are neither consulted nor rebuilt.
    if (!keyed) {
        KeyedCopy(dest, x, y, source, srcRect, false);
        return;
    }
    TPixelOp op;
    TCopyClip c;
    // Update comes last, so a copy that is clipped away entirely does not pay for a scan. The scan
    // covers the whole source, which lets copies of other rectangles use the same runs.
    if (!PrepareCopy(dest, source, true, op) || !ClipCopy(dest, x, y, source, srcRect, c) ||
        !runs.Update(source))
        return;
    const int bytes = op.Layout.Bytes;
    const TSpanRow mixed = SelectSpanRow(op);
    const TBlockCopy solid = SelectBlockCopy();
    const auto left = static_cast<std::uint32_t>(c.SrcX);
    const auto right = static_cast<std::uint32_t>(c.SrcX + c.Width);
    std::uint8_t* out = dest.Row(static_cast<int>(c.DestY)) + c.DestX * bytes;
    for (std::int64_t i = 0; i < c.Height; ++i, out += dest.Pitch) {
        const int sy = static_cast<int>(c.SrcY + i);
        const std::uint8_t* in = source.Row(sy);
        for (const TKeyedRuns::TSegment* s = runs.RowBegin(sy); s != runs.RowEnd(sy); ++s) {
            // Segments are in source columns and are cut to the copied range: with left 16 and
            // right 24, a segment from 10 to 30 becomes 16 to 24 and lands at offset 0 of the
            // output row.
            const std::uint32_t start = std::max(s->Start, left);
            const std::uint32_t end = std::min(s->Start + s->Length, right);
            if (start >= end) {
                // Segments are sorted, so one that starts at or past the right edge ends the row,
                // while one that lies left of the range is merely skipped.
                if (s->Start >= right)
                    break;
                continue;
            }
            std::uint8_t* to = out + (start - left) * bytes;
            if (s->Solid)
                solid(to, in + start * bytes, (end - start) * bytes);
            else
                mixed(to, in + start * bytes, static_cast<int>(end - start), op);
        }
    }
}

void KeyedStretchCopy(const TPixelView& dest, const TRect& destRect, const TPixelView& source,
                      const TRect& srcRect, bool keyed)
{
    DrawBlendedPixels(dest, destRect, source, srcRect, keyed, 255);
}

void KeyedStretchCopy(const TPixelView& dest, const TRect& destRect, const TPixelView& source,
                      const TRect& srcRect, bool keyed, TKeyedRuns& runs)
{
    // KeyedCopy would clip a source rectangle that sticks out, whereas a stretch draws nothing for
    // it, so the shortcut is taken only for rectangles fully inside.
    const bool inside = srcRect.Left >= 0 && srcRect.Top >= 0 && srcRect.Right <= source.Width &&
                        srcRect.Bottom <= source.Height && !srcRect.IsEmpty();
    // Widened before subtracting, as the distance between two int edges may not fit in an int.
    const auto width = [](const TRect& r) { return std::int64_t{r.Right} - r.Left; };
    const auto height = [](const TRect& r) { return std::int64_t{r.Bottom} - r.Top; };
    if (inside && width(destRect) == width(srcRect) && height(destRect) == height(srcRect))
        KeyedCopy(dest, destRect.Left, destRect.Top, source, srcRect, keyed, runs);
    else
        KeyedStretchCopy(dest, destRect, source, srcRect, keyed);
}
