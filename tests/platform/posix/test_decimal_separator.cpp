/*
 * Checks that looking up a locale's decimal separator gives the right character, falls back to a
 * point for an unknown name, and leaves the process-wide locale unchanged.
 */
#include "platform/DecimalSeparator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <string>

namespace {

TEST(DecimalSeparator, LeavesTheProcessLocaleAlone)
{
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_EQ(DecimalSeparatorFromLocale("C"), '.');
    EXPECT_EQ(DecimalSeparatorFromLocale("no_SUCH.locale"), '.');
    const char fromEnvironment = DecimalSeparatorFromLocale();
    EXPECT_TRUE(fromEnvironment == '.' || fromEnvironment == ',') << fromEnvironment;
    EXPECT_EQ(before, std::setlocale(LC_NUMERIC, nullptr));
    EXPECT_EQ(std::localeconv()->decimal_point, std::string("."));
}

TEST(DecimalSeparator, OfACommaLocale)
{
    // scripts/install-deps.sh generates de_DE.UTF-8; any of these will do.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        // newlocale returns a null locale when the name is not installed, so the loop tries the
        // next; the first one found decides the test.
        locale_t probe = newlocale(LC_NUMERIC_MASK, name, locale_t{});
        if (probe == locale_t{})
            continue;
        freelocale(probe);
        EXPECT_EQ(DecimalSeparatorFromLocale(name), ',') << name;
        return;
    }
    FAIL() << "no locale with a decimal comma is installed (scripts/install-deps.sh test "
              "generates de_DE.UTF-8)";
}

} // namespace
