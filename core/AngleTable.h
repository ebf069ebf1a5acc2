#pragma once

#include <array>
#include <cstdint>

// cos(2 pi i / 256) for i = 0..255, built once; the game's heading maths and the rotating
// drawing operations read the same entries, so a sprite turns exactly as it moves.
const std::array<double, 256>& CosTable();

inline double AngleCos(std::int32_t angle)
{
    return CosTable()[static_cast<std::uint32_t>(angle) & 255];
}
inline double AngleSin(std::int32_t angle)
{
    return CosTable()[(static_cast<std::uint32_t>(angle) + 192) & 255];
}
