#pragma once

#include <cstdint>
#include <string>

// The overlay's general number format: the value rounded to 15 significant digits with trailing
// zeros dropped, positional for magnitudes from 0.0001 up to below 1E15 and exponent notation
// ("5E-5", "1E15") otherwise. Never "-0"; infinities and NaN read "INF", "-INF" and "NAN".
std::string FormatGeneral(double value, char decimalSeparator = '.');

// Decimal digits with a leading minus sign for negative values.
std::string FormatDecimal(std::int64_t value);

// The decimal separator of the user's regional settings ("" reads LC_ALL, LC_NUMERIC and LANG),
// or of the named locale. Read through a private locale object: the process-wide locale stays
// "C", so number parsing elsewhere does not depend on the user's settings. A locale that cannot
// be loaded, or whose separator is not a single byte, gives '.'.
char DecimalSeparatorFromLocale(const char* localeName = "");
