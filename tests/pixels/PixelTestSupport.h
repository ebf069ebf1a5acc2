#pragma once

// Surfaces in plain memory with a guard border, and pixel access written out plainly, for
// checking the pixel kernels against per-pixel references.

#include "core/PixelFormat.h"
#include "pixels/PixelLoops.h"

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pixeltest {

// A surface of width x height pixels inside a buffer with Guard pixels (plus spare bytes) on
// every side, so that a write outside the view shows up as a changed guard byte.
struct TGuardedSurface {
    static constexpr int Guard = 5;
    std::vector<std::uint8_t> Buffer;
    TPixelView View;

    TGuardedSurface(int width, int height, const TPixelFormat& format, std::mt19937& random)
    {
        const int bytes = format.BytesPerPixel();
        const int pitch = (width + 2 * Guard) * bytes + 3; // odd pitch: rows are not aligned
        Buffer.resize(static_cast<std::size_t>(pitch) * (height + 2 * Guard));
        for (auto& b : Buffer)
            b = static_cast<std::uint8_t>(random());
        View.Bits = Buffer.data() + Guard * pitch + Guard * bytes;
        View.Pitch = pitch;
        View.Width = width;
        View.Height = height;
        View.Format = format;
    }
    TGuardedSurface(const TGuardedSurface& other) : Buffer(other.Buffer), View(other.View)
    {
        View.Bits = Buffer.data() + (other.View.Bits - other.Buffer.data());
    }
    TGuardedSurface& operator=(const TGuardedSurface&) = delete;
};

inline std::uint32_t GetPixel(const TPixelView& v, std::int64_t x, std::int64_t y)
{
    const std::uint8_t* p = v.Bits + y * v.Pitch + x * v.Format.BytesPerPixel();
    std::uint32_t value = 0;
    for (int i = 0; i < v.Format.BytesPerPixel(); ++i)
        value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return value;
}

inline void PutPixel(const TPixelView& v, std::int64_t x, std::int64_t y, std::uint32_t value)
{
    std::uint8_t* p = v.Bits + y * v.Pitch + x * v.Format.BytesPerPixel();
    for (int i = 0; i < v.Format.BytesPerPixel(); ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t ColourBits(const TPixelFormat& f, std::uint32_t pixel)
{
    if (f.BitCount <= 8)
        return pixel & 0xFF;
    return pixel & (f.RMask | f.GMask | f.BMask);
}

// One channel: widened to 8 bits, (S x wS + D x wD) div 256, narrowed back.
inline std::uint32_t ReferenceChannel(std::uint32_t mask, std::uint32_t s, std::uint32_t d, int ws,
                                      int wd)
{
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t s8 = ((s & mask) >> shift) << (8 - bits);
    const std::uint32_t d8 = ((d & mask) >> shift) << (8 - bits);
    const std::uint32_t r8 = (s8 * ws + d8 * wd) / 256;
    return (r8 >> (8 - bits)) << shift;
}

inline std::uint32_t ReferenceBlend(const TPixelFormat& f, std::uint32_t s, std::uint32_t d,
                                    int alpha)
{
    return ReferenceChannel(f.RMask, s, d, alpha, 255 - alpha) |
           ReferenceChannel(f.GMask, s, d, alpha, 255 - alpha) |
           ReferenceChannel(f.BMask, s, d, alpha, 256 - alpha);
}

// Draws sample s at (x, y) by the drawing contract: keyed, then opaque or blended.
inline void ReferencePut(const TPixelView& dest, std::int64_t x, std::int64_t y, std::uint32_t s,
                         const TPixelView& source, bool transparent, int alpha)
{
    if (transparent && ColourBits(source.Format, s) == ColourBits(source.Format, source.ColorKey))
        return;
    if (alpha >= 255 || dest.Format.BitCount <= 8)
        PutPixel(dest, x, y, s);
    else
        PutPixel(dest, x, y, ReferenceBlend(dest.Format, s, GetPixel(dest, x, y), alpha));
}

// Random pixels with about one in four equal to the key in its colour bits (other bits random,
// so keying must look at colour bits only).
inline void FillWithKeys(const TPixelView& v, std::uint32_t key, std::mt19937& random)
{
    const int bytes = v.Format.BytesPerPixel();
    const std::uint32_t all = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    const std::uint32_t colour = ColourBits(v.Format, 0xFFFFFFFFu);
    for (int y = 0; y < v.Height; ++y)
        for (int x = 0; x < v.Width; ++x) {
            std::uint32_t p = random() & all;
            if (random() % 4 == 0)
                p = (p & ~colour) | (key & colour);
            PutPixel(v, x, y, p);
        }
}

struct TFormatCase {
    const char* Name;
    TPixelFormat Format;
};

inline const std::vector<TFormatCase>& Formats()
{
    static const std::vector<TFormatCase> formats = {
        {"32", TPixelFormat::Rgb888()},  {"32bgr", {32, 0x000000FF, 0x0000FF00, 0x00FF0000}},
        {"24", TPixelFormat::Rgb24()},   {"565", TPixelFormat::Rgb565()},
        {"555", TPixelFormat::Rgb555()}, {"8", TPixelFormat::Indexed8()},
    };
    return formats;
}

// Runs body once per SIMD level this CPU offers, restoring the best level afterwards.
template <class Body> void ForEachSimdLevel(Body body)
{
    for (const TSimdLevel level : {TSimdLevel::Scalar, TSimdLevel::Avx2, TSimdLevel::Avx512}) {
        LimitSimdLevel(level);
        if (SimdLevel() != level)
            continue;
        body(level);
    }
    LimitSimdLevel(TSimdLevel::Avx512);
}

} // namespace pixeltest
