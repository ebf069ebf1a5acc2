/*
 * Turns a family name into a font file by trying ever looser searches and stopping at the first
 * that yields a face. LocateFontFace brackets the fontconfig work with FcInit and FcFini, then
 * falls back to reading fixed files one by one. Each search ends in FaceOf, which copies what it
 * needs out of a fontconfig pattern, so patterns, font sets and configurations can be destroyed
 * while the face lives on. Exact tells a real hit from a substitute, and the search order depends
 * on it.
 */
#include "platform/fonts/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Tried in this order; the first folder holding the family wins, even if a later one has a better
// face.
constexpr const char* WineFontFolders[] = {
    "/usr/share/wine/fonts",
    "/usr/lib/wine/fonts",
    "/usr/lib/x86_64-linux-gnu/wine/fonts",
    "/usr/lib/i386-linux-gnu/wine/fonts",
    "/usr/local/share/wine/fonts",
    "/opt/wine-stable/share/wine/fonts",
    "/opt/wine-staging/share/wine/fonts",
    "/opt/wine-devel/share/wine/fonts",
};

// Last resort: the first file that can be read is taken whatever family it declares.
constexpr const char* WellKnownSansFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

bool SameName(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so a mere prefix does not match. The casts
    // matter because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A pattern may carry several family names, so each is tried until fontconfig reports no value at
// that index.
bool DeclaresFamily(FcPattern* pattern, std::string_view family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (SameName(reinterpret_cast<const char*>(name), family))
            return true;
    return false;
}

int CountStrikes(FcPattern* pattern)
{
    int count = 0;
    double size = 0;
    // The count doubles as the index of the next value: sizes at 0, 1 and 2 give 3.
    while (FcPatternGetDouble(pattern, FC_PIXEL_SIZE, count, &size) == FcResultMatch)
        ++count;
    return count;
}

// Yields nothing when the pattern names no file or the file is gone. The strings fontconfig hands
// out belong to the pattern, hence the copies into the face.
std::optional<TFontFace> FaceOf(FcPattern* pattern, std::string_view wanted)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    std::error_code error;
    // The index can outlive a deleted file. The error_code form reports trouble as false instead
    // of throwing.
    if (!std::filesystem::is_regular_file(reinterpret_cast<const char*>(file), error))
        return std::nullopt;
    TFontFace face;
    face.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &face.Index);
    face.Index &= 0xFFFF; // the upper half names a variation instance
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        face.Family = reinterpret_cast<const char*>(family);
    // Stays true when the pattern says nothing about scalability, since the call then leaves it
    // alone.
    FcBool scalable = FcTrue;
    FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable);
    face.Scalable = scalable != FcFalse;
    face.StrikeCount = face.Scalable ? 0 : CountStrikes(pattern);
    face.Exact = DeclaresFamily(pattern, wanted);
    return face;
}

// A regular upright face of the family, optionally with a generic family behind it.
FcPattern* RequestFor(std::string_view family, const char* generic)
{
    FcPattern* request = FcPatternCreate();
    // A string_view need not end in a null, which fontconfig needs; the pattern keeps its own
    // copy, so this one may go. The caller owns the returned pattern.
    const std::string name(family);
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    if (generic)
        FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcPatternAddInteger(request, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, FC_SLANT_ROMAN);
    return request;
}

// FcFontMatch returns the nearest font rather than failing on an unknown name, so callers must
// look at Exact to know whether the family was found. A null config means the current default one.
std::optional<TFontFace> Match(FcConfig* config, std::string_view family, const char* generic)
{
    FcPattern* request = RequestFor(family, generic);
    // Both substitutions have to run before FcFontMatch: they apply the configuration's rules and
    // fill in the defaults the matcher expects.
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, request, &result);
    FcPatternDestroy(request);
    if (!match)
        return std::nullopt;
    auto face = FaceOf(match, family);
    FcPatternDestroy(match);
    return face;
}

// Regular faces of the family among the fonts of the folder. Outlines win over bitmap strikes,
// then more strikes over fewer (one file with all sizes rather than one file per size).
std::optional<TFontFace> SearchFolder(const char* folder, std::string_view family)
{
    // A new configuration holds no fonts, so only those added from the folder below can be listed.
    FcConfig* config = FcConfigCreate();
    if (!config)
        return std::nullopt;
    // A cache folder of the user's, so the scan is reused by later runs.
    FcConfigParseAndLoadFromMemory(
        config,
        reinterpret_cast<const FcChar8*>(
            R"(<?xml version="1.0"?><fontconfig><cachedir prefix="xdg">fontconfig</cachedir></fontconfig>)"),
        FcFalse);
    std::optional<TFontFace> best;
    if (FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder))) {
        FcPattern* request = RequestFor(family, nullptr);
        // Has to name every property FaceOf and CountStrikes read; listed patterns carry only
        // these, and without FC_FILE each face would be dropped.
        FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_SCALABLE,
                                               FC_PIXEL_SIZE, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet* fonts = FcFontList(config, request, fields);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            auto face = FaceOf(fonts->fonts[i], family);
            if (!face || !face->Exact)
                continue;
            // Pairs compare left to right: an outline face (1, 0) beats a bitmap face (0, 3),
            // which beats (0, 1).
            const auto rank = [](const TFontFace& f) {
                return std::pair(f.Scalable ? 1 : 0, f.StrikeCount);
            };
            // Equal ranks go to the smaller path, so the choice does not hang on the order in
            // which the folder was scanned.
            if (!best || rank(*face) > rank(*best) ||
                (rank(*face) == rank(*best) && face->File < best->File))
                best = std::move(face);
        }
        if (fonts)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(fields);
        FcPatternDestroy(request);
    }
    FcConfigDestroy(config);
    return best;
}

// Reads face 0 of the file directly, without a configuration, so it also works when FcInit failed.
std::optional<TFontFace> QueryFile(const char* file, std::string_view wanted)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    int count = 0;
    FcPattern* pattern =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file), 0, nullptr, &count);
    if (!pattern)
        return std::nullopt;
    auto face = FaceOf(pattern, wanted);
    FcPatternDestroy(pattern);
    return face;
}

std::optional<TFontFace> SearchFontconfig(std::string_view family)
{
    // An inexact match is discarded here, because a Wine folder may still hold the real family.
    if (auto face = Match(nullptr, family, nullptr); face && face->Exact)
        return face;
    for (const char* folder : WineFontFolders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            continue;
        // SearchFolder returns exact faces only, so no further check is needed.
        if (auto face = SearchFolder(folder, family))
            return face;
    }
    // The wanted family still comes first in the request, with sans-serif behind it; the result is
    // accepted even when inexact.
    return Match(nullptr, family, "sans-serif");
}

} // namespace

std::optional<TFontFace> LocateFontFace(std::string_view family)
{
    // Nothing else here uses fontconfig, and a lookup is rare: its default configuration is
    // loaded for the lookup and freed again rather than kept for the life of the process.
    const bool initialised = FcInit();
    std::optional<TFontFace> face;
    if (initialised)
        face = SearchFontconfig(family);
    // Skipped in effect when fontconfig already found a face. The wanted family is passed along so
    // that Exact is still set from what the file declares.
    for (const char* file : WellKnownSansFiles) {
        if (face)
            break;
        face = QueryFile(file, family);
    }
    // Pairs with a successful FcInit only. The face owns its strings and survives this.
    if (initialised)
        FcFini();
    return face;
}
