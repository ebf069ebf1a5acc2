/*
 * Picks the loops that copy or blend rows of pixels. DescribeFormat turns a pixel format into
 * shifts and masks; a TPixelOp carries that layout with the colour key and blend weights to the
 * selectors. They try the vector loops permitted by the current SIMD level and fall back to scalar
 * templates, where depth, keying and blending are settled once per selection instead of per pixel.
 * The level is shared by all selections and never exceeds what the processor supports.
 */
#include "pixels/PixelLoops.h"

#include <bit>
#include <cstdlib>

namespace {

bool DescribeChannel(std::uint32_t mask, int bitCount, TChannel& channel)
{
    // Must come first: countr_zero of 0 is 32, and shifting by 32 is undefined.
    if (mask == 0)
        return false;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Accepts one unbroken run of at most 8 bits inside the pixel. 0x07E0 gives shift 5 and 6
    // bits, and 0x07E0 >> 5 is 63, as required; 0x05 has 2 bits but is not 3, so it fails.
    if (bits > 8 || shift + bits > bitCount || (mask >> shift) != (1u << bits) - 1)
        return false;
    channel = {shift, bits};
    return true;
}

TSimdLevel DetectSimd()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // AVX2 is required too, because the selectors fall back to the AVX2 loops at this level.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2"))
        return TSimdLevel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return TSimdLevel::Avx2;
#endif
    return TSimdLevel::Scalar;
}

TSimdLevel SupportedLevel()
{
    static const TSimdLevel level = DetectSimd();
    return level;
}

TSimdLevel& CurrentLevel()
{
    static TSimdLevel level = SupportedLevel();
    return level;
}

} // namespace

bool DescribeFormat(const TPixelFormat& format, TPixelLayout& layout)
{
    // A failed call can leave some channels filled in, so the layout counts only when the result
    // is true.
    layout = {};
    switch (format.BitCount) {
    case 8:
        layout.Bytes = 1;
        layout.Palette = true;
        layout.ColourMask = 0xFF;
        return true;
    case 16:
    case 24:
    case 32:
        layout.Bytes = format.BitCount / 8;
        break;
    default:
        return false;
    }
    if (!DescribeChannel(format.RMask, format.BitCount, layout.Red) ||
        !DescribeChannel(format.GMask, format.BitCount, layout.Green) ||
        !DescribeChannel(format.BMask, format.BitCount, layout.Blue))
        return false;
    if ((format.RMask & format.GMask) || (format.RMask & format.BMask) ||
        (format.GMask & format.BMask))
        return false;
    // Padding bits stay out of key comparisons: 5-5-5 gives 0x7FFF, so the top bit is ignored.
    layout.ColourMask = format.RMask | format.GMask | format.BMask;
    return true;
}

bool UsableView(const TPixelView& view, const TPixelLayout& layout)
{
    // The pitch may be negative, for rows stored bottom-up; only its size must cover a row.
    return view.Bits != nullptr && view.Width > 0 && view.Height > 0 &&
           std::llabs(view.Pitch) >= static_cast<long long>(view.Width) * layout.Bytes;
}

bool SameFormat(const TPixelFormat& a, const TPixelFormat& b)
{
    if (a.BitCount != b.BitCount)
        return false;
    // Masks mean nothing for palette pixels, so equal depth is enough.
    return a.BitCount <= 8 || a == b;
}

bool InsideView(const TPixelView& view, std::int64_t left, std::int64_t top, std::int64_t right,
                std::int64_t bottom)
{
    return left >= 0 && top >= 0 && right <= view.Width && bottom <= view.Height && left < right &&
           top < bottom;
}

TSimdLevel SimdLevel()
{
    return CurrentLevel();
}

void LimitSimdLevel(TSimdLevel limit)
{
    // Measured against the supported level, not the current one, so a later call can raise the
    // level again. Loops already selected are unaffected.
    const TSimdLevel supported = SupportedLevel();
    CurrentLevel() = static_cast<int>(limit) < static_cast<int>(supported) ? limit : supported;
}

namespace {

// How a sample meets the destination pixel: copied, blended channel by channel, or blended
// with red and blue side by side in one multiply (32-bit pixels with green in the middle byte).
enum TMix { MixCopy, MixChannels, MixPaired };

// Red and blue must sit at bits 0 and 16, in either order, leaving 8 free bits above each for its
// product.
bool PairedLayout(const TPixelLayout& l)
{
    return l.Bytes == 4 && l.Red.Bits == 8 && l.Green.Bits == 8 && l.Blue.Bits == 8 &&
           l.Green.Shift == 8 && l.Red.Shift + l.Blue.Shift == 16 && l.Red.Shift % 16 == 0;
}

template <int Mix> std::uint32_t MixPixel(std::uint32_t s, std::uint32_t d, const TPixelOp& op)
{
    if (Mix == MixChannels)
        return BlendPixel(s, d, op.Layout, op.Weights);
    if (Mix == MixPaired) {
        // Blue's 256 - Alpha is 255 - Alpha plus one more of the destination's blue; each
        // 16-bit field stays below 65536.
        const std::uint32_t a = op.Weights.Source, b = op.Weights.DestRedGreen;
        // With a = 128, b = 127, source 200 and destination 100, red gives 38300 >> 8 = 149, while
        // blue gets another 100 and gives 38400 >> 8 = 150.
        const std::uint32_t pair =
            (s & 0x00FF00FF) * a + (d & 0x00FF00FF) * b + (d & (0xFFu << op.Layout.Blue.Shift));
        const std::uint32_t green = ((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * b;
        // Green's result already lies in bits 8 to 15, so it is masked without a shift. The top
        // byte becomes 0.
        return ((pair >> 8) & 0x00FF00FF) | (green & 0xFF00);
    }
    return s;
}

template <int Bytes, bool Keyed, int Mix>
void AffineRowScalar(std::uint8_t* dest, int count, const TRowSamples& s, const TPixelOp& op)
{
    using Io = TPixelIo<Bytes>;
    std::int64_t u = s.U, v = s.V;
    for (int i = 0; i < count; ++i, dest += Bytes, u += s.DU, v += s.DV) {
        // U and V are 16.16 fixed point: from U = 0 with DU = 0x8000 the columns are 0, 0, 1, 1.
        // The caller must keep every sample inside the source.
        std::uint32_t p = Io::Load(s.Origin + (v >> 16) * s.Pitch + (u >> 16) * Bytes);
        // op.Key must hold colour bits only, or nothing matches. The loop header still advances
        // both positions after a skip.
        if (Keyed && (p & op.Layout.ColourMask) == op.Key)
            continue;
        if (Mix != MixCopy)
            p = MixPixel<Mix>(p, Io::Load(dest), op);
        Io::Store(dest, p);
    }
}

template <int Bytes, bool Keyed, int Mix>
void SpanRowScalar(std::uint8_t* dest, const std::uint8_t* source, int count, const TPixelOp& op)
{
    using Io = TPixelIo<Bytes>;
    // With no key and no blend the row is one memcpy, so source and destination must not overlap.
    if (!Keyed && Mix == MixCopy) {
        std::memcpy(dest, source, static_cast<std::size_t>(count) * Bytes);
        return;
    }
    for (int i = 0; i < count; ++i, dest += Bytes, source += Bytes) {
        std::uint32_t p = Io::Load(source);
        if (Keyed && (p & op.Layout.ColourMask) == op.Key)
            continue;
        if (Mix != MixCopy)
            p = MixPixel<Mix>(p, Io::Load(dest), op);
        Io::Store(dest, p);
    }
}

template <template <int, bool, int> class Pick, int Bytes, int Mix>
auto PickKeyed(const TPixelOp& op)
{
    return op.Keyed ? Pick<Bytes, true, Mix>::Row : Pick<Bytes, false, Mix>::Row;
}

template <template <int, bool, int> class Pick, int Bytes> auto PickVariant(const TPixelOp& op)
{
    if (!op.Blend)
        return PickKeyed<Pick, Bytes, MixCopy>(op);
    // The layout is tested at run time, as 32-bit formats with green elsewhere need the
    // channel-by-channel blend.
    if (Bytes == 4 && PairedLayout(op.Layout))
        return PickKeyed<Pick, Bytes, MixPaired>(op);
    return PickKeyed<Pick, Bytes, MixChannels>(op);
}

template <template <int, bool, int> class Pick> auto PickScalar(const TPixelOp& op)
{
    switch (op.Layout.Bytes) {
    case 1:
        return PickVariant<Pick, 1>(op);
    case 2:
        return PickVariant<Pick, 2>(op);
    case 3:
        return PickVariant<Pick, 3>(op);
    default:
        return PickVariant<Pick, 4>(op);
    }
}

// A function template cannot be a template template argument, so these structs wrap the row
// functions for the pickers.
template <int Bytes, bool Keyed, int Mix> struct TAffinePick {
    static constexpr TAffineRow Row = AffineRowScalar<Bytes, Keyed, Mix>;
};
template <int Bytes, bool Keyed, int Mix> struct TSpanPick {
    static constexpr TSpanRow Row = SpanRowScalar<Bytes, Keyed, Mix>;
};

} // namespace

TAffineRow SelectAffineRow(const TPixelOp& op, bool lanesFit)
{
    // A vector selector may return null for an operation; the next lower level is then tried.
    // Without lanesFit only the scalar loop is used.
    TAffineRow row = nullptr;
    if (lanesFit && SimdLevel() >= TSimdLevel::Avx512)
        row = SelectAffineRowAvx512(op);
    if (!row && lanesFit && SimdLevel() >= TSimdLevel::Avx2)
        row = SelectAffineRowAvx2(op);
    return row ? row : PickScalar<TAffinePick>(op);
}

TSpanRow SelectSpanRow(const TPixelOp& op)
{
    TSpanRow row = nullptr;
    if (SimdLevel() >= TSimdLevel::Avx512)
        row = SelectSpanRowAvx512(op);
    if (!row && SimdLevel() >= TSimdLevel::Avx2)
        row = SelectSpanRowAvx2(op);
    return row ? row : PickScalar<TSpanPick>(op);
}

namespace {

// Gives memcpy the signature of TBlockCopy.
void PlainBlockCopy(std::uint8_t* dest, const std::uint8_t* source, std::size_t bytes)
{
    std::memcpy(dest, source, bytes);
}

} // namespace

TBlockCopy SelectBlockCopy()
{
    // There is no AVX2 step here: below AVX-512, or when its selector returns null, memcpy does
    // the work.
    TBlockCopy copy = nullptr;
    if (SimdLevel() >= TSimdLevel::Avx512)
        copy = SelectBlockCopyAvx512();
    return copy ? copy : PlainBlockCopy;
}
