// The browser build's font locator: no fontconfig and no system fonts there, so the page carries
// the very files the desktop build finds (scripts/build-web.sh copies them into its folder) and
// each family resolves as it does on the desktop.
#include "platform/fonts/FontLocator.h"

#include "platform/fonts/BundledFonts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}
} // namespace

std::optional<TFontFace> LocateFontFace(std::string_view family)
{
    for (const TBundledFont& font : BundledFonts) {
        const bool exact = SameName(font.Family, family);
        if (!exact && !font.StandIn)
            continue;
        TFontFace face;
        face.File = std::string(BundledFontFolder) + "/" + std::string(font.File);
        std::error_code error;
        if (!std::filesystem::is_regular_file(face.File, error))
            continue;
        face.Family = font.Family;
        face.Scalable = font.Scalable;
        face.StrikeCount = font.StrikeCount;
        face.Exact = exact;
        return face;
    }
    return std::nullopt;
}
