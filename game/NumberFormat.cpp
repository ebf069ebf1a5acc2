#include "game/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr int SignificantDigits = 15;

// The value as 0.D x 10^exponent with D the significant digits, rounded to 15 and without
// trailing zeros. Only called for finite non-zero values.
void Decompose(double magnitude, std::string& digits, int& exponent)
{
    // d.dddddddddddddde[+-]x, correctly rounded by every C library we build with (not every
    // standard library offers to_chars for floating point); only the digits and the exponent
    // are read, so the locale's decimal separator does not matter.
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%.*e", SignificantDigits - 1, magnitude);
    const char* end = buffer + std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1);
    const char* e = std::find(static_cast<const char*>(buffer), end, 'e');
    digits.clear();
    for (const char* p = buffer; p != e; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    int exp10 = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exp10);
    exponent = exp10 + 1;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}
} // namespace

std::string FormatGeneral(double value, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0"; // also -0
    std::string digits;
    int exponent = 0;
    Decompose(std::fabs(value), digits, exponent);

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -3 && exponent <= SignificantDigits) {
        if (exponent <= 0) {
            out += '0';
            out += decimalSeparator;
            out.append(static_cast<std::size_t>(-exponent), '0');
            out += digits;
        } else if (digits.size() <= static_cast<std::size_t>(exponent)) {
            out += digits;
            out.append(exponent - digits.size(), '0');
        } else {
            out.append(digits, 0, exponent);
            out += decimalSeparator;
            out.append(digits, exponent);
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += FormatDecimal(exponent - 1);
    }
    return out;
}

std::string FormatDecimal(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
