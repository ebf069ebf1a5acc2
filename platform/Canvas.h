#pragma once

#include "core/Color.h"

#include <memory>
#include <string>
#include <string_view>

class TDirectDrawSurface;
class TGlyphSource;
class TGlyphStrike;

enum TBrushStyle { bsSolid, bsClear };

// Text output on a surface. The first text takes the surface's drawing context and Release
// gives it back; meanwhile the surface cannot be locked (and so not copied to the screen).
// Glyphs are drawn unsmoothed in the font colour matched to the surface (8, 16, 24 or 32 bits),
// clipped to the surface; with bsSolid the text's cell is filled with the brush colour first,
// with bsClear the pixels between the glyphs keep the picture.
class TCanvas {
public:
    // Glyphs from the default glyph source (none installed: no text is drawn).
    explicit TCanvas(TDirectDrawSurface& surface);
    TCanvas(TDirectDrawSurface& surface, TGlyphSource& glyphs);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    struct TFont {
        std::string Name = "MS Sans Serif";
        TColor Color = clBlack;
        int Size = 8; // points at 96 dots per inch
    } Font;
    struct TBrush {
        TColor Color = RGBColor(255, 255, 255);
        TBrushStyle Style = bsSolid;
    } Brush;

    // Draws text with its top-left corner at (x, y); text is UTF-8. Throws ECanvasError when the
    // surface cannot give its drawing context (it is locked). Draws nothing, without failing,
    // when no font at all can be found.
    void TextOut(int x, int y, std::string_view text);
    // Extent of the text in the current font (0 when there is no font).
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);

    void Release();
    bool Holding() const { return holding_; }

    // The character height in pixels a point size gives at 96 dots per inch (13 -> 17).
    static int PixelHeightOf(int pointSize);

private:
    const TGlyphStrike* CurrentStrike();

    TDirectDrawSurface& surface_;
    TGlyphSource* glyphs_;
    bool holding_ = false;
    std::shared_ptr<const TGlyphStrike> strike_;
    std::string strikeName_;
    int strikeSize_ = 0;
};
