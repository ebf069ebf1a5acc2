/*
 * Drives three helpers that bring wide values into 32 bits, each from a table of inputs and wanted
 * results: clamping a 64-bit integer, truncating a double and taking a remainder that does not go
 * negative.
 */
#include "core/Numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

namespace {

TEST(Numeric, Saturate32KeepsTheRangeAndStopsAtItsEnds)
{
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        {0, 0},
        {-5, -5},
        {INT32_MAX, INT32_MAX},
        {std::int64_t{INT32_MAX} + 1, INT32_MAX},
        {std::int64_t{INT32_MIN} - 1, INT32_MIN},
        {INT64_MAX, INT32_MAX},
        {INT64_MIN, INT32_MIN},
    };
    for (const auto& [v, want] : cases)
        EXPECT_EQ(Saturate32(v), want) << v;
}

TEST(Numeric, Trunc32CutsTowardsZeroSaturatesAndTakesNaNAsZero)
{
    // 2147483646.5 still fits and loses only its fraction; 1e300 and the infinities are out of
    // range, where a plain cast is undefined.
    const std::pair<double, std::int32_t> cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483646.5, INT32_MAX - 1},
        {2147483647.0, INT32_MAX},
        {1e300, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-1e300, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [v, want] : cases)
        EXPECT_EQ(Trunc32(v), want) << v;
}

TEST(Numeric, WrapModTakes64BitDividends)
{
    struct TCase {
        std::int64_t A;
        std::int32_t B, Want;
    };
    // -7 % 3 is -1 in C++, so adding 3 gives 2. INT64_MIN % 7 is -1 and becomes 6; cut to 32 bits
    // first, the dividend would be 0.
    const TCase cases[] = {
        {7, 3, 1},
        {-7, 3, 2},
        {-3, 3, 0},
        {std::int64_t{INT32_MAX} * 4 + 3, 4, (INT32_MAX % 4 * 4 + 3) % 4},
        {INT64_MIN, 7, static_cast<std::int32_t>((INT64_MIN % 7 + 7) % 7)},
        {INT64_MAX, INT32_MAX, static_cast<std::int32_t>(INT64_MAX % INT32_MAX)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapMod(c.A, c.B), c.Want) << c.A << " mod " << c.B;
}

} // namespace
