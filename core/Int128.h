#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

// A signed 128-bit integer in two's complement, wrapping as the compilers' __int128 does, with
// the same results on every target: 32-bit GCC has no __int128. Conversions to double round to
// nearest (ties to even), as the compilers' do; from double they truncate.
class TInt128 {
public:
    constexpr TInt128() = default;
    template <std::integral T>
    constexpr TInt128(T value) // NOLINT: an integer is a TInt128, as it is an __int128
    {
        if constexpr (std::is_signed_v<T>) {
            lo_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
            hi_ = value < 0 ? ~std::uint64_t{0} : 0;
        } else {
            lo_ = static_cast<std::uint64_t>(value);
        }
    }

    // The integer part of a finite value below 2^127 in magnitude.
    static TInt128 FromDouble(double value)
    {
        const double magnitude = std::fabs(value);
        TInt128 result;
        result.hi_ = static_cast<std::uint64_t>(magnitude * 0x1p-64);
        result.lo_ =
            static_cast<std::uint64_t>(magnitude - static_cast<double>(result.hi_) * 0x1p64);
        return value < 0 ? -result : result;
    }

    // The low 64 bits, as a cast of __int128 to int64 gives them.
    explicit constexpr operator std::int64_t() const { return static_cast<std::int64_t>(lo_); }

    explicit operator double() const
    {
        const bool negative = static_cast<std::int64_t>(hi_) < 0;
        const TInt128 m = negative ? -*this : *this; // 2^127 stays 2^127 read unsigned
        if (m.hi_ == 0)
            return negative ? -static_cast<double>(m.lo_) : static_cast<double>(m.lo_);
        // The top 64 bits with every lower one folded into the last (a sticky bit): the one
        // rounding to 53 bits then lands where the whole value's would.
        const int shift = 64 - std::countl_zero(m.hi_);
        std::uint64_t top = shift == 64 ? m.hi_ : (m.hi_ << (64 - shift)) | (m.lo_ >> shift);
        const std::uint64_t dropped =
            shift == 64 ? m.lo_ : m.lo_ & ((std::uint64_t{1} << shift) - 1);
        top |= dropped != 0;
        const double result = std::ldexp(static_cast<double>(top), shift);
        return negative ? -result : result;
    }

    friend constexpr TInt128 operator+(TInt128 a, TInt128 b)
    {
        TInt128 r;
        r.lo_ = a.lo_ + b.lo_;
        r.hi_ = a.hi_ + b.hi_ + (r.lo_ < a.lo_);
        return r;
    }
    friend constexpr TInt128 operator-(TInt128 a) { return TInt128(~a.lo_, ~a.hi_) + 1; }
    friend constexpr TInt128 operator-(TInt128 a, TInt128 b) { return a + -b; }
    friend constexpr TInt128 operator*(TInt128 a, TInt128 b)
    {
        // Modulo 2^128: the full low product, then the cross terms' low halves into the top.
        TInt128 r = MultiplyWide(a.lo_, b.lo_);
        r.hi_ += a.lo_ * b.hi_ + a.hi_ * b.lo_;
        return r;
    }
    constexpr TInt128& operator+=(TInt128 b) { return *this = *this + b; }

    friend constexpr bool operator==(TInt128 a, TInt128 b) = default;
    friend constexpr std::strong_ordering operator<=>(TInt128 a, TInt128 b)
    {
        if (a.hi_ != b.hi_)
            return static_cast<std::int64_t>(a.hi_) <=> static_cast<std::int64_t>(b.hi_);
        return a.lo_ <=> b.lo_;
    }

    constexpr std::uint64_t Low() const { return lo_; }
    constexpr std::uint64_t High() const { return hi_; }

private:
    constexpr TInt128(std::uint64_t lo, std::uint64_t hi) : lo_(lo), hi_(hi) {}

    // The whole 128-bit product of two 64-bit numbers, from 32-bit halves.
    static constexpr TInt128 MultiplyWide(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        return TInt128((middle << 32) | (p00 & 0xffffffffu),
                       p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32));
    }

    std::uint64_t lo_ = 0, hi_ = 0;
};
