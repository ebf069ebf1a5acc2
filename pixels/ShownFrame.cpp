/*
 * Keeps a copy of the last frame taken and reports, as bands, the rows that differ from it,
 * updating the copy on the way. A first frame, or one of another size or format, counts as changed
 * throughout.
 */
#include "pixels/ShownFrame.h"

#include <cstring>

const std::vector<TShownFrame::TBand>& TShownFrame::Take(const TPixelView& frame)
{
    bands_.clear();
    if (!frame.Bits || frame.Width <= 0 || frame.Height <= 0)
        return bands_;
    const std::size_t rowBytes = static_cast<std::size_t>(frame.Width) *
                                 static_cast<std::size_t>(frame.Format.BytesPerPixel());
    const bool same =
        valid_ && frame.Width == width_ && frame.Height == height_ && frame.Format == format_;
    if (!same) {
        width_ = frame.Width;
        height_ = frame.Height;
        format_ = frame.Format;
        copy_.resize(rowBytes * static_cast<std::size_t>(frame.Height));
    }
    for (int y = 0; y < frame.Height; ++y) {
        std::uint8_t* kept = copy_.data() + rowBytes * static_cast<std::size_t>(y);
        if (same && std::memcmp(kept, frame.Row(y), rowBytes) == 0)
            continue;
        std::memcpy(kept, frame.Row(y), rowBytes);
        // Bottom is exclusive, so the difference is the number of unchanged rows in between; a gap
        // shorter than JoinGap is taken into the band.
        if (!bands_.empty() && y - bands_.back().Bottom < JoinGap)
            bands_.back().Bottom = y + 1;
        else
            bands_.push_back({y, y + 1});
    }
    valid_ = true;
    return bands_;
}
