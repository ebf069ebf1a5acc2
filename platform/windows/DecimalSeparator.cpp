#include "platform/DecimalSeparator.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <string_view>

char DecimalSeparatorFromLocale(const char* localeName)
{
    // A POSIX name ("de_DE.UTF-8") is asked for as its Windows one ("de-DE"); C and POSIX are
    // the C locale.
    std::string_view name = localeName ? localeName : "";
    if (name == "C" || name == "POSIX" || name.starts_with("C."))
        return '.';
    name = name.substr(0, name.find_first_of(".@"));
    std::wstring wide = WideFromUtf8(name);
    for (wchar_t& c : wide)
        if (c == L'_')
            c = L'-';
    wchar_t separator[4] = {};
    const int n = GetLocaleInfoEx(wide.empty() ? LOCALE_NAME_USER_DEFAULT : wide.c_str(),
                                  LOCALE_SDECIMAL, separator, 4);
    return n == 2 && separator[0] > 0 && separator[0] < 0x80 ? static_cast<char>(separator[0])
                                                             : '.';
}
