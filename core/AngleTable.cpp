#include "core/AngleTable.h"

#include <cmath>
#include <numbers>

const std::array<double, 256>& CosTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = std::cos(2.0 * std::numbers::pi * i / 256.0);
        return t;
    }();
    return table;
}
