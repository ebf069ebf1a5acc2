/*
 * Reads a locale's radix character through a temporary locale object, so the process's own locale
 * stays as it is.
 */
#include "platform/DecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

char DecimalSeparatorFromLocale(const char* localeName)
{
    locale_t locale = newlocale(LC_NUMERIC_MASK, localeName ? localeName : "", locale_t{});
    if (locale == locale_t{})
        return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    // Only a single byte fits the result, so a radix of several bytes becomes '.'. It is copied
    // before freelocale because radix may point into the locale's data.
    const char separator = (radix && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
    freelocale(locale);
    return separator;
}
