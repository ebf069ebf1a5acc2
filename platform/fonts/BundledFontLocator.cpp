// The browser's and Windows' font locator: no fontconfig there (and in the browser no system
// fonts), so the page and the Windows folder carry the very files the Linux build finds
// (scripts/build-web.sh and packaging/windows copy them) and each family resolves as on Linux.
#include "platform/fonts/FontLocator.h"

#include "platform/ProgramFolder.h"
#include "platform/fonts/BundledFonts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace {
bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}
} // namespace

std::string BundledFontFolder()
{
#ifdef __EMSCRIPTEN__
    return "/fonts";
#else
    return ProgramFolder();
#endif
}

std::optional<TFontFace> LocateFontFace(std::string_view family)
{
    for (const TBundledFont& font : BundledFonts) {
        const bool exact = SameName(font.Family, family);
        if (!exact && !font.StandIn)
            continue;
        TFontFace face;
        face.File = BundledFontFolder() + "/" + std::string(font.File);
        std::error_code error;
        if (!std::filesystem::is_regular_file(face.File, error))
            continue;
        face.Family = font.Family;
        face.Scalable = font.Scalable;
        face.StrikeCount = font.StrikeCount;
        face.Exact = exact;
        return face;
    }
#ifdef _WIN32
    // Windows' own sans faces stand in for a family no file here declares, as fontconfig's
    // sans does on Linux.
    if (const char* windows = std::getenv("WINDIR")) {
        for (const char* file : {"segoeui.ttf", "arial.ttf", "tahoma.ttf"}) {
            TFontFace face;
            face.File = std::string(windows) + "/Fonts/" + file;
            std::error_code error;
            if (!std::filesystem::is_regular_file(face.File, error))
                continue;
            face.Family = file;
            return face;
        }
    }
#endif
    return std::nullopt;
}
