#pragma once

#include <algorithm>
#include <cstdint>

// Integer helpers for the generated media: hashing, periodic smooth noise, a sine from integers.
namespace art {

inline std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0)
{
    std::uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Uniform in 0 .. range - 1.
inline int Random(int range, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0)
{
    return static_cast<int>(Hash(a, b, c) % static_cast<std::uint32_t>(range));
}

inline int Wrap(int x, int period)
{
    const int m = x % period;
    return m < 0 ? m + period : m;
}

// Smooth value noise in 0 .. 1023 along a loop of `period` pixels with `cells` lattice points,
// so that the value at x + period equals the value at x.
inline int LoopNoise(std::uint32_t seed, int x, int period, int cells)
{
    const std::int64_t u = static_cast<std::int64_t>(Wrap(x, period)) * cells;
    const int i = static_cast<int>(u / period);
    const std::int64_t f = u % period;
    const std::int64_t p = period;
    const int a = Random(1024, seed, static_cast<std::uint32_t>(i % cells));
    const int b = Random(1024, seed, static_cast<std::uint32_t>((i + 1) % cells));
    const std::int64_t s = f * f * (3 * p - 2 * f); // smoothstep, scaled by p^3
    return a + static_cast<int>((b - a) * s / (p * p * p));
}

// sin(2 pi phase / period) x 32767 by Bhaskara's rational approximation, integers only.
inline int Sine(std::int64_t phase, std::int64_t period)
{
    phase %= period;
    if (phase < 0)
        phase += period;
    const std::int64_t half = period / 2;
    const bool negative = phase >= half;
    const std::int64_t t = negative ? phase - half : phase;
    const std::int64_t u = t * (half - t);
    const std::int64_t v = 16 * u * 32767 / (5 * half * half - 4 * u);
    return static_cast<int>(negative ? -v : v);
}

inline int Clamp(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

// Colour as 0x00RRGGBB.
struct Rgb {
    int R = 0, G = 0, B = 0;
};

inline Rgb Mix(Rgb a, Rgb b, int t, int scale)
{
    return {a.R + (b.R - a.R) * t / scale, a.G + (b.G - a.G) * t / scale,
            a.B + (b.B - a.B) * t / scale};
}

inline Rgb Shift(Rgb c, int d)
{
    return {c.R + d, c.G + d, c.B + d};
}

} // namespace art
