#pragma once

#include "core/PixelFormat.h"
#include "core/Rect.h"

#include <array>
#include <cstdint>
#include <vector>

// Where a frame goes in a larger picture and how it is widened. Factor > 0: every pixel becomes
// a Factor x Factor block and Width x Height is the frame's size times Factor. Factor 0: the
// frame is resampled to Width x Height with sharp edges (see TPictureScaler).
struct TPicturePlacement {
    int Left = 0, Top = 0;
    int Width = 0, Height = 0;
    int Factor = 1;
    friend constexpr bool operator==(const TPicturePlacement&, const TPicturePlacement&) = default;
};

// The whole-number placement: the frame at Factor, its corner at (left, top).
constexpr TPicturePlacement WholeScale(int frameWidth, int frameHeight, int factor, int left = 0,
                                       int top = 0)
{
    return {left, top, frameWidth * factor, frameHeight * factor, factor};
}

// The parts of a target of this size that the picture leaves uncovered (the black bars): above,
// below, left and right of it; empty rectangles where there is none.
std::array<TRect, 4> BarsAround(const TPicturePlacement& at, int targetWidth, int targetHeight);

// Draws a frame into a larger target of the same pixel format, keeping what it needs from one
// call to the next (the resampling tables and two widened rows).
//
// Whole factors repeat pixels (nearest neighbour: no pixel is blended): each source row is
// widened once and the other rows of its block are copies of it. Other sizes use the "sharp
// bilinear" rule on 32-bit pixels: a screen pixel takes the one source pixel under it, except
// where a source pixel's edge falls inside it; there it is the two neighbours weighted by how
// much of the screen pixel each covers (weight w of 256 for the second: round(256 * covered)),
// each byte (a * (256 - w) + b * w + 128) >> 8, across first and then down. Other depths take
// the source pixel that covers more of the screen pixel. A picture smaller than the frame in
// either direction takes the same share rule to its end: each screen pixel is the average of the
// source pixels under it, each weighted by how much of the screen pixel it covers (rounded once,
// per byte); other depths take the source pixel under its centre. A whole-factor picture may lie
// partly outside the target (centred on a smaller one): only the part inside is drawn.
class TPictureScaler {
public:
    // Returns the part of the target drawn (empty when nothing was).
    TRect Draw(const TPixelView& frame, const TPixelView& target, const TPicturePlacement& at);
    // Only the screen rows that frame rows [top, bottom) show: with the rest of the target
    // holding the picture of an earlier frame, the target then holds this frame's.
    TRect DrawRows(const TPixelView& frame, const TPixelView& target, const TPicturePlacement& at,
                   int top, int bottom);

private:
    // For each screen pixel along one axis: the first source pixel and the second one's weight.
    struct TAxis {
        int From = 0, To = 0;
        std::vector<std::int32_t> Index;
        std::vector<std::uint16_t> Weight;
    };
    // For each screen pixel along one axis of a shrunk picture: the first source pixel under it
    // and, from Start[x] to Start[x + 1], the share of each source pixel under it (of From).
    struct TArea {
        int From = 0, To = 0;
        std::vector<int> First, Start;
        std::vector<std::uint32_t> Weight;
    };
    static void Describe(TAxis& axis, int from, int to);
    static void DescribeArea(TArea& area, int from, int to);
    TRect DrawWhole(const TPixelView& frame, const TPixelView& target, const TPicturePlacement& at,
                    int top, int bottom);
    TRect DrawSharp(const TPixelView& frame, const TPixelView& target, const TPicturePlacement& at,
                    int top, int bottom);
    TRect DrawShrunk(const TPixelView& frame, const TPixelView& target, const TPicturePlacement& at,
                     int top, int bottom);
    const std::uint8_t* WidenedRow(const TPixelView& frame, int y);

    TAxis across_, down_;
    TArea acrossArea_, downArea_;
    std::array<std::vector<std::uint32_t>, 2> rows_;
    std::array<int, 2> rowOf_{-1, -1};
    std::vector<std::uint8_t> scratch_;
};
