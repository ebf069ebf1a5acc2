#pragma once

#include <string>
#include <string_view>

// The font files the browser and Windows builds carry, in the order a family is matched against
// them, and what fontconfig reports for them on the desktop. The game draws only in its own face,
// so the page carries no stand-in for other families (they draw nothing there);
// app/web/CMakeLists.txt packs exactly these files.
struct TBundledFont {
    std::string_view Family;
    std::string_view File;
    bool Scalable;
    int StrikeCount;
    bool StandIn; // taken for a family that no file declares
};

// Where they are: /fonts in the browser's file system, the exe's folder on Windows.
std::string BundledFontFolder();
inline constexpr TBundledFont BundledFonts[] = {
    {"MS Sans Serif", "ms_sans_serif.ttf", false, 3, false},
};
