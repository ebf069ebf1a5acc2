/*
 * Checks which character DecimalSeparatorFromLocale gives for a named locale and for the user's
 * own setting, and that asking leaves the process's numeric locale as it was.
 */
#include "platform/DecimalSeparator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Windows knows every locale without generating any: POSIX names are asked for as Windows'.
TEST(DecimalSeparator, NamedLocalesOfBothSpellings)
{
    const struct {
        const char* Name;
        char Separator;
    } cases[] = {
        {"C", '.'},           {"POSIX", '.'}, {"C.UTF-8", '.'}, {"no_SUCH.locale", '.'},
        {"de_DE.UTF-8", ','}, {"de_DE", ','}, {"de-DE", ','},   {"fr_FR.UTF-8", ','},
        {"en_US.UTF-8", '.'}, {"en-GB", '.'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalSeparatorFromLocale(c.Name), c.Separator) << c.Name;
}

TEST(DecimalSeparator, TheUsersSettingLeavesTheProcessLocaleAlone)
{
    // A null name asks setlocale without setting anything. The answer is copied into a string
    // because a later setlocale call may overwrite the text it points to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char fromUser = DecimalSeparatorFromLocale();
    EXPECT_TRUE(fromUser == '.' || fromUser == ',') << fromUser;
    EXPECT_EQ(before, std::setlocale(LC_NUMERIC, nullptr));
    EXPECT_EQ(std::localeconv()->decimal_point, std::string("."));
}

} // namespace
