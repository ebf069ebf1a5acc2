/*
 * Pins the exact text that FormatGeneral and FormatDecimal produce, mostly through tables of
 * inputs and expected strings. Where a value's last digits come from accumulated rounding or from
 * the sine table, separate tests first prove that the residue exists, since the text check would
 * otherwise show nothing. The small hand-written matcher for negative exponents checks the shape
 * of such a text instead of its digits, and is itself tried on good and bad samples before it is
 * relied on.
 */
#include "core/AngleTable.h"
#include "core/Numeric.h"
#include "game/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct TGeneralCase {
    const char* Name;
    double Value;
    char Separator;
    const char* Expected;
};

// Adds one step at a time so that each addition's rounding error stays in the sum; start + step *
// count would round differently. A count of zero or less returns start.
double SumOfSteps(double start, double step, int count)
{
    double sum = start;
    for (int i = 0; i < count; ++i)
        sum += step;
    return sum;
}

// The overlay rounds lines 1, 2, 6 and 7 before formatting.
double Rounded(double v)
{
    return static_cast<double>(RoundHalfEven64(v));
}

// The rows straddle both notation limits: 0.0001 stays positional and 0.00005 does not,
// 999999999999999 stays positional and 1e15 does not. Rounding to 15 digits comes before that
// choice, so 999999999999999.9 becomes 1E15.
const TGeneralCase GeneralCases[] = {
    {"half to even down", Rounded(270.5), '.', "270"},
    {"half to even up", Rounded(271.5), '.', "272"},
    {"small negative rounds to plain zero", Rounded(-0.4), '.', "0"},
    {"negative zero", -0.0, '.', "0"},
    {"negative whole", -200, '.', "-200"},
    {"one has no separator", 1, '.', "1"},
    {"point separator", 1.5, '.', "1.5"},
    {"comma separator", 1.5, ',', "1,5"},
    {"comma in a long fraction", -12345.678, ',', "-12345,678"},
    {"0.005 residue", SumOfSteps(0, 0.005, 201), '.', "1.005"},
    {"0.1 + 0.2", 0.1 + 0.2, '.', "0.3"},
    {"fifteen digits", 1.0 / 3.0, '.', "0.333333333333333"},
    {"fifteenth digit rounds up", 2.0 / 3.0, '.', "0.666666666666667"},
    {"sine of heading 64", AngleSin(64), '.', "1"},
    {"sine of heading 192", AngleSin(192), '.', "-1"},
    {"below 0.0001", 0.00005, '.', "5E-5"},
    {"negative below 0.0001", -0.00005, '.', "-5E-5"},
    {"exponent with fraction", 0.000012345, ',', "1,2345E-5"},
    {"0.0001 positional", 0.0001, '.', "0.0001"},
    {"negative 0.0001", -0.0001, '.', "-0.0001"},
    {"negative small fraction", -0.0625, '.', "-0.0625"},
    {"largest positional", 999999999999999, '.', "999999999999999"},
    {"ten to the fifteenth", 1e15, '.', "1E15"},
    {"rounding carries into 1E15", 999999999999999.9, '.', "1E15"},
    {"beyond 15 digits", 123456789012345678.0, '.', "1.23456789012346E17"},
    {"negative large", -2.5e20, ',', "-2,5E20"},
    {"tiny", 1e-300, '.', "1E-300"},
    {"denormal", std::numeric_limits<double>::denorm_min(), '.', "4.94065645841247E-324"},
    {"largest double", std::numeric_limits<double>::max(), '.', "1.79769313486232E308"},
    {"infinity", std::numeric_limits<double>::infinity(), '.', "INF"},
    {"negative infinity", -std::numeric_limits<double>::infinity(), '.', "-INF"},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), '.', "NAN"},
};

TEST(NumberFormat, GeneralFormatTable)
{
    for (const auto& c : GeneralCases)
        EXPECT_EQ(FormatGeneral(c.Value, c.Separator), c.Expected) << c.Name;
}

TEST(NumberFormat, SumOfStepsCarriesAResidue)
{
    // Guards the residue case above: the sum is not exactly 1.005, yet prints as 1.005.
    const double sum = SumOfSteps(0, 0.005, 201);
    EXPECT_NE(sum, 1.005);
}

// d[.ddd]E-n: one leading digit, at most 14 more, a negative exponent.
bool IsSmallExponentForm(const std::string& text)
{
    std::size_t at = text.starts_with('-') ? 1 : 0;
    // Answers false past the end, so the scans below need no length checks of their own.
    const auto digit = [&](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    if (!digit(at) || text[at] == '0')
        return false;
    ++at;
    if (at < text.size() && text[at] == '.') {
        // For "-1.83697019872103E-16", first is 3 and the scan stops at 17: exactly the 14 digits
        // allowed. "1.E-5" stops at once and is rejected.
        const std::size_t first = ++at;
        while (digit(at))
            ++at;
        if (at == first || at - first > 14)
            return false;
    }
    if (text.compare(at, 2, "E-") != 0 || !digit(at + 2))
        return false;
    // Runs to the end of the text, so anything after the exponent's digits fails the match.
    for (at += 2; at < text.size(); ++at)
        if (!digit(at))
            return false;
    return true;
}

TEST(NumberFormat, TableResidueAtHeadings0And128IsShownInExponentNotation)
{
    for (const char* form : {"5E-5", "-1.83697019872103E-16"})
        ASSERT_TRUE(IsSmallExponentForm(form)) << form;
    for (const char* notForm : {"0", "0.0001", "1E15", "0E-5", "1.E-5", "1E-"})
        ASSERT_FALSE(IsSmallExponentForm(notForm)) << notForm;
    for (int heading : {0, 128}) {
        const double sine = AngleSin(heading);
        ASSERT_NE(sine, 0.0) << heading;
        // Far below 0.0001, so exponent notation is certain whatever the residue's digits are.
        ASSERT_LT(std::fabs(sine), 1e-10) << heading;
        const std::string text = FormatGeneral(sine, '.');
        EXPECT_TRUE(IsSmallExponentForm(text)) << heading << ": " << text;
    }
}

TEST(NumberFormat, DecimalInteger)
{
    // The 64-bit minimum has no positive counterpart in its type, so negating it before formatting
    // would overflow.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {37, "37"},
        {255, "255"},
        {-1, "-1"},
        {-2147483648LL, "-2147483648"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FormatDecimal(value), expected);
}

} // namespace
