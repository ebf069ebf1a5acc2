#include "pixels/SoftwareRenderer.h"

#include "core/AngleTable.h"
#include "core/Int128.h"
#include "pixels/PixelLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using Int128 = TInt128;

// Vector lanes hold coordinates and byte offsets as 32-bit integers.
constexpr std::int64_t LaneLimit = std::int64_t{1} << 31;

struct TSetup {
    TPixelOp Op;
    const std::uint8_t* Origin = nullptr; // the pattern's top-left pixel
    std::ptrdiff_t Pitch = 0;
    std::int64_t PatternWidth = 0, PatternHeight = 0;
    bool LanesFit = false;
};

// The checks both operations share; false when nothing is to be drawn.
bool Prepare(const TPixelView& dest, const TPixelView& source, const TRect& pattern,
             bool transparent, int alpha, TSetup& setup)
{
    if (alpha <= 0)
        return false;
    TPixelLayout layout;
    if (!DescribeFormat(dest.Format, layout) || !SameFormat(dest.Format, source.Format) ||
        !UsableView(dest, layout) || !UsableView(source, layout) ||
        !InsideView(source, pattern.Left, pattern.Top, pattern.Right, pattern.Bottom))
        return false;
    setup.Op.Layout = layout;
    setup.Op.Keyed = transparent;
    setup.Op.Key = source.ColorKey & layout.ColourMask;
    setup.Op.Blend = alpha < 255 && !layout.Palette;
    setup.Op.Weights = MakeBlendWeights(std::min(alpha, 255));
    setup.Origin =
        source.Row(pattern.Top) + static_cast<std::ptrdiff_t>(pattern.Left) * layout.Bytes;
    setup.Pitch = source.Pitch;
    setup.PatternWidth = pattern.Width();
    setup.PatternHeight = pattern.Height();
    setup.LanesFit =
        (setup.PatternWidth << 16) < LaneLimit && (setup.PatternHeight << 16) < LaneLimit &&
        setup.PatternHeight * std::abs(static_cast<std::int64_t>(setup.Pitch)) < LaneLimit;
    return true;
}

// First k in [0, limit] with b + k d >= t, for d > 0 (limit when none below it). The quotient is
// estimated in double through inverse = 1 / d and then settled exactly; within the range the
// estimate is off by at most one, beyond it the limit settles at once.
template <class I>
std::int64_t FirstAtLeast(I b, std::int64_t d, I t, std::int64_t limit, double inverse)
{
    if (b >= t)
        return 0;
    // q > 0 here; truncating it lands on the answer or one below, which the loops settle.
    const double q = static_cast<double>(t - b) * inverse;
    std::int64_t k = q < static_cast<double>(limit) ? static_cast<std::int64_t>(q) : limit;
    while (k > 0 && b + static_cast<I>(k - 1) * d >= t)
        --k;
    while (k < limit && b + static_cast<I>(k) * d < t)
        ++k;
    return k;
}

// The k in [0, limit) with 0 <= b + k d < h, an interval (empty when lo >= hi).
struct TSpan {
    std::int64_t Lo, Hi;
};

template <class I>
TSpan InsideRange(I b, std::int64_t d, std::int64_t h, std::int64_t limit, double inverse)
{
    if (d > 0)
        return {FirstAtLeast<I>(b, d, 0, limit, inverse), FirstAtLeast<I>(b, d, h, limit, inverse)};
    if (d < 0)
        return {FirstAtLeast<I>(-b, -d, 1 - static_cast<I>(h), limit, -inverse),
                FirstAtLeast<I>(-b, -d, 1, limit, -inverse)};
    if (b >= 0 && b < h)
        return {0, limit};
    return {0, 0};
}

// A 16.16 offset from a double, held far beyond any reachable sum so that clamping cannot change
// which pixels are inside.
Int128 FixedFromDouble(double value)
{
    constexpr double bound = 0x1p100;
    return Int128::FromDouble(std::trunc(std::clamp(value * 65536.0, -bound, bound)));
}

// The rows of the rotated copy: per row, the run of candidate pixels whose samples lie inside
// the pattern, found from the 16.16 lines of U and V. I is int64 when every value provably fits,
// else 128 bits (TInt128, the same on 32-bit and 64-bit targets).
struct TRotation {
    int XMin, YMin, YMax;
    std::int64_t Limit; // candidates per row: XMin up to the destination's right edge
    Int128 RowU, RowV;  // relative U and V at (XMin, YMin)
    std::int64_t DUx, DUy, DVx, DVy;
};

// ceil(n / d) for d > 0 while n moves by a fixed step from row to row: quotient and remainder
// are carried along, so a row costs a few additions and no division.
class TSteppedCeil {
public:
    TSteppedCeil(std::int64_t n, std::int64_t d, std::int64_t step)
        : d_(d), q_(FloorDiv(n, d)), r_(n - q_ * d), stepQ_(FloorDiv(step, d)),
          stepR_(step - stepQ_ * d)
    {
    }
    std::int64_t Value() const { return q_ + (r_ != 0); }
    void Next()
    {
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= d_) {
            r_ -= d_;
            ++q_;
        }
    }

private:
    static std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0); }
    std::int64_t d_, q_, r_, stepQ_, stepR_;
};

// The k with 0 <= b + k d < h, row after row as b grows by rowStep: for d > 0 from
// ceil(-b / d) up to ceil((h - b) / d), for d < 0 (mirrored) from ceil((1 - h + b) / -d) up to
// ceil((1 + b) / -d); for d = 0 all k or none.
class TSteppedRange {
public:
    TSteppedRange(std::int64_t b, std::int64_t d, std::int64_t h, std::int64_t rowStep)
        : b_(b), h_(h), rowStep_(rowStep), flat_(d == 0),
          lo_(d > 0 ? -b : 1 - h + b, flat_ ? 1 : std::abs(d), d > 0 ? -rowStep : rowStep),
          hi_(d > 0 ? h - b : 1 + b, flat_ ? 1 : std::abs(d), d > 0 ? -rowStep : rowStep)
    {
    }
    TSpan Span(std::int64_t limit) const
    {
        if (flat_)
            return b_ >= 0 && b_ < h_ ? TSpan{0, limit} : TSpan{0, 0};
        return {std::clamp<std::int64_t>(lo_.Value(), 0, limit),
                std::clamp<std::int64_t>(hi_.Value(), 0, limit)};
    }
    void Next()
    {
        b_ += rowStep_;
        lo_.Next();
        hi_.Next();
    }

private:
    std::int64_t b_, h_, rowStep_;
    bool flat_;
    TSteppedCeil lo_, hi_;
};

// The rows when every value fits in 64 bits: runs from the stepped boundaries.
void DrawRotatedRowsNarrow(const TPixelView& dest, const TRotation& r, const TSetup& setup,
                           TAffineRow row)
{
    const auto bu0 = static_cast<std::int64_t>(r.RowU), bv0 = static_cast<std::int64_t>(r.RowV);
    TSteppedRange ru(bu0, r.DUx, setup.PatternWidth << 16, r.DUy);
    TSteppedRange rv(bv0, r.DVx, setup.PatternHeight << 16, r.DVy);
    const int bytes = setup.Op.Layout.Bytes;
    TRowSamples samples;
    samples.Origin = setup.Origin;
    samples.Pitch = setup.Pitch;
    samples.DU = r.DUx;
    samples.DV = r.DVx;
    std::int64_t bu = bu0, bv = bv0;
    for (int py = r.YMin; py < r.YMax; ++py, bu += r.DUy, bv += r.DVy, ru.Next(), rv.Next()) {
        const TSpan su = ru.Span(r.Limit), sv = rv.Span(r.Limit);
        const std::int64_t lo = std::max(su.Lo, sv.Lo), hi = std::min(su.Hi, sv.Hi);
        if (lo >= hi)
            continue;
        samples.U = bu + lo * r.DUx;
        samples.V = bv + lo * r.DVx;
        row(dest.Row(py) + (r.XMin + lo) * bytes, static_cast<int>(hi - lo), samples, setup.Op);
    }
}

// The rows in any width of arithmetic: per row the run from estimated, then settled, bounds.
template <class I>
void DrawRotatedRows(const TPixelView& dest, const TRotation& r, const TSetup& setup,
                     TAffineRow row)
{
    const std::int64_t hu = setup.PatternWidth << 16, hv = setup.PatternHeight << 16;
    const double invU = r.DUx ? 1.0 / static_cast<double>(r.DUx) : 0.0;
    const double invV = r.DVx ? 1.0 / static_cast<double>(r.DVx) : 0.0;
    const int bytes = setup.Op.Layout.Bytes;
    I bu = static_cast<I>(r.RowU), bv = static_cast<I>(r.RowV);
    TRowSamples samples;
    samples.Origin = setup.Origin;
    samples.Pitch = setup.Pitch;
    samples.DU = r.DUx;
    samples.DV = r.DVx;
    for (int py = r.YMin; py < r.YMax; ++py, bu += r.DUy, bv += r.DVy) {
        const TSpan su = InsideRange<I>(bu, r.DUx, hu, r.Limit, invU);
        const TSpan sv = InsideRange<I>(bv, r.DVx, hv, r.Limit, invV);
        const std::int64_t lo = std::max(su.Lo, sv.Lo), hi = std::min(su.Hi, sv.Hi);
        if (lo >= hi)
            continue;
        samples.U = static_cast<std::int64_t>(bu + static_cast<I>(lo) * r.DUx);
        samples.V = static_cast<std::int64_t>(bv + static_cast<I>(lo) * r.DVx);
        row(dest.Row(py) + (r.XMin + lo) * bytes, static_cast<int>(hi - lo), samples, setup.Op);
    }
}

template <class T> bool Within(T value, std::int64_t bound)
{
    return value <= bound && value >= -bound;
}

bool forceWide = false;

} // namespace

void ForceWideRotationArithmetic(bool force)
{
    forceWide = force;
}

void DrawBlendedPixels(const TPixelView& dest, const TRect& destRect, const TPixelView& source,
                       const TRect& patternRect, bool transparent, int alpha)
{
    TSetup setup;
    if (!Prepare(dest, source, patternRect, transparent, alpha, setup))
        return;
    const std::int64_t left = destRect.Left, top = destRect.Top;
    const std::int64_t width = std::int64_t{destRect.Right} - left;
    const std::int64_t height = std::int64_t{destRect.Bottom} - top;
    if (width <= 0 || height <= 0)
        return;
    const std::int64_t stepX = (setup.PatternWidth << 16) / width;
    const std::int64_t stepY = (setup.PatternHeight << 16) / height;
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(destRect.Right, dest.Width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(destRect.Bottom, dest.Height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int count = static_cast<int>(x1 - x0);
    const int bytes = setup.Op.Layout.Bytes;
    // (x0 - left) stays below width, so the first sample stays below the pattern's width.
    const std::int64_t u0 = (x0 - left) * stepX;
    std::uint8_t* out = dest.Row(static_cast<int>(y0)) + x0 * bytes;
    if (stepX == 65536) {
        const TSpanRow row = SelectSpanRow(setup.Op);
        const std::uint8_t* in = setup.Origin + (u0 >> 16) * bytes;
        for (std::int64_t y = y0; y < y1; ++y, out += dest.Pitch)
            row(out, in + (((y - top) * stepY) >> 16) * setup.Pitch, count, setup.Op);
        return;
    }
    const TAffineRow row = SelectAffineRow(setup.Op, setup.LanesFit);
    TRowSamples samples;
    samples.Pitch = setup.Pitch;
    samples.U = u0;
    samples.DU = stepX;
    for (std::int64_t y = y0; y < y1; ++y, out += dest.Pitch) {
        samples.Origin = setup.Origin + (((y - top) * stepY) >> 16) * setup.Pitch;
        row(out, count, samples, setup.Op);
    }
}

void DrawRotatedPixels(const TPixelView& dest, int x, int y, int width, int height,
                       const TPixelView& source, const TRect& patternRect, double centerX,
                       double centerY, int angle, bool transparent, int alpha)
{
    if (width == 0 || height == 0 || !std::isfinite(centerX) || !std::isfinite(centerY))
        return;
    TSetup setup;
    if (!Prepare(dest, source, patternRect, transparent, alpha, setup))
        return;
    const double cosA = AngleCos(angle), sinA = AngleSin(angle);

    // Corner box of the scaled pattern, in doubles so that no size or centre can overflow; a NaN
    // (infinite intermediate values) fails every comparison below and draws nothing.
    const double offsetX = width * centerX, offsetY = height * centerY;
    double xMin = HUGE_VAL, xMax = -HUGE_VAL, yMin = HUGE_VAL, yMax = -HUGE_VAL;
    for (const double cornerX : {0.0, static_cast<double>(width)}) {
        for (const double cornerY : {0.0, static_cast<double>(height)}) {
            const double c = std::trunc(cornerX - offsetX), d = std::trunc(cornerY - offsetY);
            const double sx = std::trunc(c * cosA - d * sinA) + x;
            const double sy = std::trunc(c * sinA + d * cosA) + y;
            xMin = std::fmin(xMin, sx);
            xMax = std::fmax(xMax, sx);
            yMin = std::fmin(yMin, sy);
            yMax = std::fmax(yMax, sy);
            if (std::isnan(sx) || std::isnan(sy))
                return;
        }
    }
    xMin = std::max(xMin, 0.0);
    yMin = std::max(yMin, 0.0);
    xMax = std::min(xMax, static_cast<double>(dest.Width));
    yMax = std::min(yMax, static_cast<double>(dest.Height));
    if (!(xMax > xMin) || !(yMax > yMin))
        return;

    TRotation r;
    r.XMin = static_cast<int>(xMin);
    r.YMin = static_cast<int>(yMin);
    r.YMax = static_cast<int>(yMax);
    r.Limit = dest.Width - r.XMin;
    // 16.16 steps from the truncated table values, scaled by source size over drawn size.
    const std::int64_t c16 = static_cast<std::int64_t>(std::trunc(cosA * 65536.0));
    const std::int64_t s16 = static_cast<std::int64_t>(std::trunc(sinA * 65536.0));
    r.DUx = c16 * setup.PatternWidth / width;
    r.DUy = s16 * setup.PatternWidth / width;
    r.DVx = -(s16 * setup.PatternHeight) / height;
    r.DVy = c16 * setup.PatternHeight / height;
    // U and V relative to the pattern's top-left corner at (XMin, YMin).
    const Int128 dx = static_cast<Int128>(r.XMin) - x, dy = static_cast<Int128>(r.YMin) - y;
    r.RowU = FixedFromDouble(setup.PatternWidth * centerX) + dx * r.DUx + dy * r.DUy;
    r.RowV = FixedFromDouble(setup.PatternHeight * centerY) + dx * r.DVx + dy * r.DVy;

    const TAffineRow row = SelectAffineRow(setup.Op, setup.LanesFit);
    // In 64 bits when b + k d cannot leave +-2^62 for any row and any k < 2^20.
    constexpr std::int64_t small = std::int64_t{1} << 40;
    const std::int64_t rows = r.YMax - 1 - r.YMin;
    const Int128 lastU = r.RowU + static_cast<Int128>(rows) * r.DUy;
    const Int128 lastV = r.RowV + static_cast<Int128>(rows) * r.DVy;
    if (!forceWide && r.Limit < (1 << 20) && Within(r.RowU, small) && Within(lastU, small) &&
        Within(r.RowV, small) && Within(lastV, small) && Within(r.DUx, small) &&
        Within(r.DVx, small))
        DrawRotatedRowsNarrow(dest, r, setup, row);
    else
        DrawRotatedRows<Int128>(dest, r, setup, row);
}
