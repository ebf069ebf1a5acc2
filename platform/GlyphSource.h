#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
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
class TGlyphStrike {
public:
    virtual ~TGlyphStrike() = default;

    virtual int Height() const = 0; // the text's cell height in pixels
    virtual int Ascent() const = 0;
    virtual const TGlyph& Glyph(char32_t ch) const = 0;

    // The sum of the advances of the UTF-8 text's characters.
    int TextWidth(std::string_view utf8) const;
};

// Where canvases get their glyphs: strikes by family name and pixel height. The font backend
// implements it; the canvas knows only this.
class TGlyphSource {
public:
    virtual ~TGlyphSource() = default;
    // Nothing when no font can be found for the family (the canvas then draws nothing).
    virtual std::shared_ptr<const TGlyphStrike> Strike(std::string_view family,
                                                       int pixelHeight) = 0;
};

// The source every canvas uses unless given another, installed once where the program wires its
// platform; none installed: text draws nothing, as without any font.
TGlyphSource* DefaultGlyphSource();
void UseGlyphSource(TGlyphSource* source);
