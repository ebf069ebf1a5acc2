#pragma once

#include <cstdint>
#include <string>

// The overlay's general number format: the value rounded to 15 significant digits with trailing
// zeros dropped, positional for magnitudes from 0.0001 up to below 1E15 and exponent notation
// ("5E-5", "1E15") otherwise. Never "-0"; infinities and NaN read "INF", "-INF" and "NAN".
std::string FormatGeneral(double value, char decimalSeparator = '.');

// Decimal digits with a leading minus sign for negative values.
std::string FormatDecimal(std::int64_t value);
