#pragma once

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
