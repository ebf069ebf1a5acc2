#pragma once

// Internal to the pixel kernels (SoftwareRenderer, KeyedCopy): checked pixel layouts, pixel
// access per depth, the blend rule and the SIMD level chosen at run time.

#include "core/PixelFormat.h"
#include "pixels/PixelIo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// One colour channel of a pixel: its lowest bit and its width (1..8 bits).
struct TChannel {
    int Shift = 0;
    int Bits = 0;
};

// A pixel format the kernels can work on, with everything a loop needs precomputed.
struct TPixelLayout {
    int Bytes = 0;
    bool Palette = false;
    // The bits a colour key is compared on: the three channels, or the whole index on palettes.
    std::uint32_t ColourMask = 0;
    TChannel Red, Green, Blue;
};

// False for formats the kernels do not draw (odd depths, masks that are not 1..8 contiguous bits
// inside the pixel, overlapping channels).
bool DescribeFormat(const TPixelFormat& format, TPixelLayout& layout);

// A view that can be read or written: pixels present, positive size, rows long enough.
bool UsableView(const TPixelView& view, const TPixelLayout& layout);

// Source and destination must share one layout; the kernels never convert.
bool SameFormat(const TPixelFormat& a, const TPixelFormat& b);

// True when the rectangle is not empty and lies inside the view.
bool InsideView(const TPixelView& view, std::int64_t left, std::int64_t top, std::int64_t right,
                std::int64_t bottom);

// Channel weights of one blend: red and green share 255 - Alpha, blue gets 256 - Alpha.
struct TBlendWeights {
    std::uint32_t Source = 0;
    std::uint32_t DestRedGreen = 0;
    std::uint32_t DestBlue = 0;
};

inline TBlendWeights MakeBlendWeights(int alpha)
{
    const auto a = static_cast<std::uint32_t>(alpha);
    return {a, 255 - a, 256 - a};
}

// The channel as an 8-bit value (its bits at the top of the byte), blended, put back by keeping
// the top bits.
inline std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t d, TChannel c, std::uint32_t ws,
                                  std::uint32_t wd)
{
    const std::uint32_t mask = (1u << c.Bits) - 1;
    const int up = 8 - c.Bits;
    const std::uint32_t s8 = ((s >> c.Shift) & mask) << up;
    const std::uint32_t d8 = ((d >> c.Shift) & mask) << up;
    return (((s8 * ws + d8 * wd) >> 8) >> up) << c.Shift;
}

// Bits outside the three channels come out 0.
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d, const TPixelLayout& l,
                                const TBlendWeights& w)
{
    return BlendChannel(s, d, l.Red, w.Source, w.DestRedGreen) |
           BlendChannel(s, d, l.Green, w.Source, w.DestRedGreen) |
           BlendChannel(s, d, l.Blue, w.Source, w.DestBlue);
}

// Which vector units the kernels may use; detected once, can be lowered (tests run every level).
enum class TSimdLevel { Scalar = 0, Avx2 = 1, Avx512 = 2 };

TSimdLevel SimdLevel();
// Lowers (or restores) the level used from now on; never above what the CPU offers.
void LimitSimdLevel(TSimdLevel limit);

// Runs the rotated copy's per-row set-up in 128-bit arithmetic even where 64 bits provably
// suffice; only extreme sizes and centres take that path otherwise, so tests force it.
void ForceWideRotationArithmetic(bool force);

// The samples of one destination run in 16.16 fixed point (65536 = one source pixel), relative
// to Origin, the pattern's top-left pixel: pixel i of the run takes the source pixel
// ((U + i DU) shr 16, (V + i DV) shr 16). The caller guarantees every sample lies in the pattern.
struct TRowSamples {
    const std::uint8_t* Origin = nullptr;
    std::ptrdiff_t Pitch = 0;
    std::int64_t U = 0, DU = 0, V = 0, DV = 0;
};

// What happens to each sample: skipped when keyed and its colour bits equal Key, then blended
// or copied.
struct TPixelOp {
    TPixelLayout Layout;
    bool Keyed = false;
    std::uint32_t Key = 0; // already masked with Layout.ColourMask
    bool Blend = false;
    TBlendWeights Weights;
};

using TAffineRow = void (*)(std::uint8_t* dest, int count, const TRowSamples& samples,
                            const TPixelOp& op);
// One-to-one run: source pixel i onto destination pixel i.
using TSpanRow = void (*)(std::uint8_t* dest, const std::uint8_t* source, int count,
                          const TPixelOp& op);

// The fastest loop for the op at the current SIMD level. lanesFit tells whether every 16.16
// coordinate and source offset of the call fits in 31 bits (vector lanes are 32-bit).
TAffineRow SelectAffineRow(const TPixelOp& op, bool lanesFit);
TSpanRow SelectSpanRow(const TPixelOp& op);

// The vector variants, each answering nullptr for what it does not cover.
TAffineRow SelectAffineRowAvx2(const TPixelOp& op);
TSpanRow SelectSpanRowAvx2(const TPixelOp& op);
TAffineRow SelectAffineRowAvx512(const TPixelOp& op);
TSpanRow SelectSpanRowAvx512(const TPixelOp& op);

// Copies bytes between rows that do not overlap; the fastest at the current level.
using TBlockCopy = void (*)(std::uint8_t* dest, const std::uint8_t* source, std::size_t bytes);
TBlockCopy SelectBlockCopy();
TBlockCopy SelectBlockCopyAvx512();
