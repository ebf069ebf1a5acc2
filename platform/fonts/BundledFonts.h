#pragma once

#include <string_view>

// The font files the browser build carries, in the order a family is matched against them, and
// what fontconfig reports for them on the desktop: the game's own face, then the sans face that
// stands in for every other family. scripts/build-web.sh copies exactly these files.
struct TBundledFont {
    std::string_view Family;
    std::string_view File;
    bool Scalable;
    int StrikeCount;
    bool StandIn; // taken for a family that no file declares
};

inline constexpr std::string_view BundledFontFolder = "/fonts";
inline constexpr TBundledFont BundledFonts[] = {
    {"MS Sans Serif", "ms_sans_serif.ttf", false, 3, false},
    {"DejaVu Sans", "DejaVuSans.ttf", true, 0, true},
};
