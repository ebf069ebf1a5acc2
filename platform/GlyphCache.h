#pragma once

#include "platform/FontLocator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One horizontal stretch of set pixels, relative to the pen position on the top line of a text.
struct TGlyphRun {
    std::int16_t Dy = 0, Dx = 0, Length = 0;
};

// A rasterised character: the set pixels as runs, the pen advance and the horizontal extent of
// the runs (for cheap clipping).
struct TGlyph {
    std::vector<TGlyphRun> Runs;
    int Advance = 0;
    int Left = 0, Right = 0;
};

// One face at one pixel size, rasterised without smoothing: each pixel is either the text colour
// or left alone, which keeps the colour exact at every depth and makes drawing a row fill.
// Latin-1 is rasterised up front; other characters on first use.
class TGlyphStrike {
public:
    // Nothing when the file cannot be opened as a font.
    static std::shared_ptr<TGlyphStrike> Load(const TFontFace& face, int pixelHeight);
    ~TGlyphStrike();
    TGlyphStrike(const TGlyphStrike&) = delete;
    TGlyphStrike& operator=(const TGlyphStrike&) = delete;

    const TFontFace& Face() const { return face_; }
    int Height() const { return height_; } // the text's cell height in pixels
    int Ascent() const { return ascent_; }

    const TGlyph& Glyph(char32_t ch) const;
    int TextWidth(std::string_view utf8) const;

private:
    TGlyphStrike() = default;
    TGlyph Rasterise(char32_t ch) const;

    TFontFace face_;
    void* font_ = nullptr; // TTF_Font*
    int height_ = 0, ascent_ = 0;
    std::array<TGlyph, 256> latin_;
    mutable std::mutex mutex_; // guards others_ and the font handle after loading
    mutable std::unordered_map<char32_t, TGlyph> others_;
};

// The next character of UTF-8 text at `at`, which moves past it. A byte that does not start a
// well-formed sequence stands for itself (Latin-1).
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// The strikes in use, by family and pixel height, with the faces the families resolved to.
class TGlyphCache {
public:
    using TLocator = std::function<std::optional<TFontFace>(std::string_view family)>;

    explicit TGlyphCache(TLocator locator = LocateFontFace);

    // Nothing when no font can be found for the family (the canvas then draws nothing).
    std::shared_ptr<const TGlyphStrike> Strike(std::string_view family, int pixelHeight);

    // The cache every canvas uses unless given another.
    static TGlyphCache& Shared();

private:
    static constexpr std::size_t MaxStrikes = 16;
    static constexpr std::size_t MaxFamilies = 32;

    TLocator locator_;
    std::mutex mutex_;
    std::map<std::string, std::optional<TFontFace>> faces_;
    std::map<std::pair<std::string, int>, std::shared_ptr<const TGlyphStrike>> strikes_;
};
