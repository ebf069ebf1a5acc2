#pragma once

#include "core/PixelFormat.h"

#include <cstdint>
#include <vector>

// A copy of the frame last sent to the screen, to tell which rows a new frame changes. A picture
// widened to fill a large screen then needs only those rows widened and sent again: in flight
// the sky above the hills, most of it, stays as it was from one shown frame to the next.
class TShownFrame {
public:
    // Rows [Top, Bottom) of the frame.
    struct TBand {
        int Top = 0, Bottom = 0;
        friend constexpr bool operator==(const TBand&, const TBand&) = default;
    };

    // Rows closer than this are sent as one band: each band costs the X server a request.
    static constexpr int JoinGap = 8;

    // The bands where frame differs from the copy (the whole frame when there is no copy, or it
    // has another size or format), in order; the copy then holds frame.
    const std::vector<TBand>& Take(const TPixelView& frame);
    // The screen no longer shows the copy (a new surface, an exposure, a failed update).
    void Forget() { valid_ = false; }

private:
    std::vector<std::uint8_t> copy_;
    int width_ = 0, height_ = 0;
    TPixelFormat format_;
    bool valid_ = false;
    std::vector<TBand> bands_;
};
