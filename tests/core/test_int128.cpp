#include "core/Int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

constexpr std::int64_t Min64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t Max64 = std::numeric_limits<std::int64_t>::max();

struct TProductCase {
    std::int64_t A, B;
    std::uint64_t High, Low; // the exact product in two's complement
};

// Products beyond 64 bits, their signs and the carries between the 32-bit halves; the same
// table holds on 32-bit and 64-bit targets.
TEST(Int128, ProductsOfSixtyFourBitNumbers)
{
    const TProductCase cases[] = {
        {0, Max64, 0, 0},
        {1, -1, ~0ull, ~0ull},
        {Max64, Max64, 0x3fffffffffffffffull, 1},
        {Min64, Min64, 0x4000000000000000ull, 0},
        {Min64, Max64, 0xc000000000000000ull, 0x8000000000000000ull},
        {-1, Min64, 0, 0x8000000000000000ull},
        {0xffffffffll, 0xffffffffll, 0, 0xfffffffe00000001ull},
        {0x100000000ll, 0x100000000ll, 1, 0},
        {-0x123456789abcdefll, 0x0fedcba987654321ll, 0xffede05ff528828bull, 0xdddc927701a9e731ull},
    };
    for (const auto& c : cases) {
        const TInt128 p = TInt128(c.A) * c.B;
        EXPECT_EQ(p.High(), c.High) << c.A << " * " << c.B;
        EXPECT_EQ(p.Low(), c.Low) << c.A << " * " << c.B;
        EXPECT_EQ(TInt128(c.B) * c.A, p);
    }
}

TEST(Int128, SumsCarryAndCompareSigned)
{
    const TInt128 big = TInt128(Max64) + 1; // 2^63, beyond 64 bits signed
    EXPECT_EQ(big.High(), 0u);
    EXPECT_EQ(big.Low(), 0x8000000000000000ull);
    EXPECT_EQ((TInt128(~0ull) + 1).High(), 1u); // the carry out of the low half
    EXPECT_EQ(-big, TInt128(Min64));
    EXPECT_LT(TInt128(-1), TInt128(0));
    EXPECT_LT(TInt128(Min64) - 1, TInt128(Min64));
    EXPECT_GT(big, TInt128(Max64));
    EXPECT_LE(TInt128(5), 5);
    EXPECT_EQ(static_cast<std::int64_t>(big * 2 + 7), 7); // the low 64 bits, as a cast gives
    EXPECT_EQ(1 - TInt128(3), TInt128(-2));
}

TEST(Int128, DoublesBothWays)
{
    const struct {
        double Value;
        std::uint64_t High, Low;
    } cases[] = {
        {0.0, 0, 0},
        {-1.0, ~0ull, ~0ull},
        {0x1p64, 1, 0},
        {0x1p100, 0x1000000000, 0},
        {-0x1p100, 0xfffffff000000000ull, 0},
        {0x1.fffffffffffffp116, 0x1fffffffffffffull, 0},
        {12345678.0, 0, 12345678},
    };
    for (const auto& c : cases) {
        const TInt128 n = TInt128::FromDouble(c.Value);
        EXPECT_EQ(n.High(), c.High) << c.Value;
        EXPECT_EQ(n.Low(), c.Low) << c.Value;
        EXPECT_EQ(static_cast<double>(n), c.Value);
    }
    // Rounded to nearest, ties to even, like the compiler's own conversion: 2^64 + 2^11 is half
    // way between two doubles and goes to the even one; one more goes up.
    EXPECT_EQ(static_cast<double>(TInt128::FromDouble(0x1p64) + 2048), 0x1p64);
    EXPECT_EQ(static_cast<double>(TInt128::FromDouble(0x1p64) + 2049), 0x1p64 + 4096);
    EXPECT_EQ(static_cast<double>(TInt128::FromDouble(0x1p64) + 6144), 0x1p64 + 8192);
    // A bit far below the rounding place still breaks the tie upwards.
    EXPECT_EQ(static_cast<double>(TInt128::FromDouble(0x1p120) + TInt128::FromDouble(0x1p67) + 1),
              0x1p120 + 0x1p68);
    EXPECT_EQ(static_cast<double>(-(TInt128::FromDouble(0x1p64) + 2049)), -(0x1p64 + 4096));
}

#ifdef __SIZEOF_INT128__
// Where the compiler has __int128, every operation agrees with it on random operands.
TEST(Int128, AgreesWithTheCompilersOwn)
{
    std::mt19937_64 random(20270104);
    auto same = [](TInt128 a, __int128 b) {
        return a.Low() == static_cast<std::uint64_t>(b) &&
               a.High() == static_cast<std::uint64_t>(static_cast<unsigned __int128>(b) >> 64);
    };
    for (int i = 0; i < 20000; ++i) {
        const auto a = static_cast<std::int64_t>(random()) >> (random() % 64);
        const auto b = static_cast<std::int64_t>(random()) >> (random() % 64);
        const auto c = static_cast<std::int64_t>(random()) >> (random() % 64);
        const TInt128 x = TInt128(a) * b + c, y = TInt128(c) * a - b;
        const __int128 wx = static_cast<__int128>(a) * b + c, wy = static_cast<__int128>(c) * a - b;
        ASSERT_TRUE(same(x, wx)) << a << " " << b << " " << c;
        // Signed overflow is undefined for __int128: its wrapped product, through unsigned.
        const auto wxy = static_cast<__int128>(static_cast<unsigned __int128>(wx) *
                                               static_cast<unsigned __int128>(wy));
        ASSERT_TRUE(same(x * y, wxy)) << a << " " << b << " " << c;
        ASSERT_EQ(x < y, wx < wy);
        ASSERT_EQ(x == y, wx == wy);
        ASSERT_EQ(static_cast<double>(x), static_cast<double>(wx)) << a << " " << b << " " << c;
        const double d = std::ldexp(static_cast<double>(a), static_cast<int>(random() % 60));
        ASSERT_TRUE(same(TInt128::FromDouble(d), static_cast<__int128>(d))) << d;
    }
}
#endif

} // namespace
