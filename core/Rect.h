#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// Integer rectangle with exclusive Right and Bottom.
struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// A 32-bit position moved by a 32-bit distance, summed in 64 bits and held at the 32-bit limits:
// a sprite whose position has saturated keeps sane edges instead of overflowing.
constexpr std::int32_t SaturatedSum(std::int32_t position, std::int32_t distance)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{position} + distance, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// (left, top, left + width, top + height), the far edges saturated.
constexpr TRect Bounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    return {left, top, SaturatedSum(left, width), SaturatedSum(top, height)};
}

// Strict overlap: each one's Left below the other's Right and each one's Top below the other's
// Bottom.
constexpr bool OverlapRect(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Each edge moved to the inner one of the two; may come out empty.
constexpr TRect IntersectRect(const TRect& a, const TRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}
