/*
 * Finds the folder of the running executable, without a closing slash, or an empty string on
 * failure.
 */
#include "platform/ProgramFolder.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <vector>

std::string ProgramFolder()
{
    // Paths may be longer than MAX_PATH: grow until the name fits.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return {};
        // A name cut short returns the buffer's full size, so only a smaller n is whole: 260
        // places hold 259 characters.
        if (n < name.size()) {
            std::wstring_view path(name.data(), n);
            const std::size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring_view::npos ? std::string()
                                                    : Utf8FromWide(path.substr(0, slash));
        }
        name.resize(name.size() * 2);
    }
}
