#include "core/Numeric.h"

double WrapModFloat(std::int32_t a, double x)
{
    if (a == 0)
        return x;
    const double q = std::trunc(x / a);
    double r;
    if (std::fabs(q * a) < 9.0e18) {
        r = x - static_cast<double>(static_cast<std::int64_t>(q) * a);
    } else {
        // Beyond the 64-bit product (or NaN): the exact remainder, never an undefined conversion.
        r = std::fmod(x, static_cast<double>(a));
    }
    if (!(r >= 0))
        r = a + r;
    return r;
}
