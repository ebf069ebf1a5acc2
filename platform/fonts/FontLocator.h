#pragma once

#include <optional>
#include <string>
#include <string_view>

// A font file and the face inside it that a family name resolved to.
struct TFontFace {
    std::string File;
    int Index = 0;        // face index inside the file
    std::string Family;   // the family the file declares
    bool Scalable = true; // outlines; otherwise only fixed bitmap strikes
    int StrikeCount = 0;  // number of bitmap strikes (0 when unknown or scalable)
    bool Exact = false;   // the family asked for, not a stand-in
};

// Finds the face for a family name, in this order:
//  1. the fonts fontconfig indexes, when one of them declares that family;
//  2. the font folders of a Wine installation (Debian's fonts-wine keeps its "MS Sans Serif"
//     there, outside fontconfig's index, and the default configuration rejects bitmap faces),
//     searched through a private fontconfig configuration naming just that folder;
//  3. the sans face fontconfig offers in place of the family;
//  4. a few well-known sans files.
// Nothing when no font at all can be found. Slow (tens of milliseconds): callers keep the answer.
std::optional<TFontFace> LocateFontFace(std::string_view family);
