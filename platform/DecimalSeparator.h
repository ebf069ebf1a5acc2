#pragma once

// The decimal separator of the user's regional settings ("" reads LC_ALL, LC_NUMERIC and LANG on
// Linux, the user's regional setting on Windows), or of the named locale. Read through a private
// locale object: the process-wide locale stays "C", so number parsing elsewhere does not depend
// on the user's settings. A locale that cannot be loaded, or whose separator is not a single
// byte, gives '.'.
char DecimalSeparatorFromLocale(const char* localeName = "");
