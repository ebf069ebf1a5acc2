#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Truncation toward zero into 32 bits; values beyond the range saturate instead of being
// undefined, and NaN gives 0.
inline std::int32_t Trunc32(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Rounding to the nearest integer, halves to even, saturating like Trunc32.
inline std::int64_t RoundHalfEven64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(v)); // default rounding mode: to nearest even
}

// A 64-bit value brought into 32 bits, saturating at either end of the range.
constexpr std::int32_t Saturate32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The integer remainder moved into 0 .. b - 1 (b > 0); 64-bit dividends for cell arithmetic
// beyond the 32-bit range.
constexpr std::int32_t WrapMod(std::int64_t a, std::int32_t b)
{
    const std::int64_t r = a % b;
    return static_cast<std::int32_t>(r < 0 ? r + b : r);
}

// The remainder of x by the cycle length a moved into [0, a) (a > 0; a < 0 mirrors it); a = 0
// leaves x alone. Exact for every finite x; NaN and infinities give NaN.
double WrapModFloat(std::int32_t a, double x);
