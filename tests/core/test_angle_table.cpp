#include "core/AngleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The table is written out so that every build flies the same; it must still be the cosine:
// each entry within one unit in the last place of this library's std::cos, or 2^-64 at the
// quarter turns, where the value is a rounding residue and the C libraries part (mingw's
// std::cos differs from glibc's by 2e-21 there).
TEST(AngleTable, EveryEntryIsTheCosineToTheLastPlace)
{
    for (int i = 0; i < 256; ++i) {
        const double want = std::cos(2.0 * std::numbers::pi * i / 256.0);
        const double got = CosTable()[i];
        EXPECT_LE(std::fabs(got - want),
                  std::max(std::fabs(std::nextafter(want, 2.0) - want), 0x1p-64))
            << "entry " << i;
    }
}

TEST(AngleTable, SineIsTheCosineAQuarterTurnBack)
{
    const std::pair<std::int32_t, double> cases[] = {{0, 0.0},    {64, 1.0},       {128, 0.0},
                                                     {192, -1.0}, {256 + 64, 1.0}, {-64, -1.0}};
    for (const auto& [angle, sine] : cases)
        EXPECT_NEAR(AngleSin(angle), sine, 1e-15) << "angle " << angle;
    EXPECT_EQ(AngleCos(0), 1.0);
    EXPECT_EQ(AngleCos(128), -1.0);
}

} // namespace
