#include "platform/fonts/FontStrike.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>

namespace {
constexpr std::size_t MaxOtherGlyphs = 4096;

// Bitmap faces carry fixed strikes, chosen by index. Like the raster font mapper of the old
// desktops, take the largest strike whose character height (its ascent: these faces put their
// internal leading below the baseline's descent) does not exceed the request, else the smallest.
int ChooseStrike(TTF_Font* font, int strikeCount, int pixelHeight)
{
    if (strikeCount <= 0)
        strikeCount = 32; // unknown: indexes beyond the last one repeat the last strike
    int best = -1, bestAscent = 0, smallest = 0, smallestAscent = 0;
    for (int i = 0; i < strikeCount; ++i) {
        if (TTF_SetFontSizeDPI(font, i, 72, 72) != 0)
            break;
        const int ascent = TTF_FontAscent(font);
        if (i == 0 || ascent < smallestAscent)
            smallest = i, smallestAscent = ascent;
        if (ascent <= pixelHeight && (best < 0 || ascent > bestAscent))
            best = i, bestAscent = ascent;
    }
    return best >= 0 ? best : smallest;
}
} // namespace

std::shared_ptr<TFontStrike> TFontStrike::Load(const TFontFace& face, int pixelHeight)
{
    if (pixelHeight <= 0 || TTF_Init() != 0)
        return nullptr;
    // At 72 dpi a point is a pixel, so the size asked for is the em height in pixels.
    TTF_Font* font = TTF_OpenFontIndexDPI(face.File.c_str(), face.Scalable ? pixelHeight : 0,
                                          face.Index, 72, 72);
    if (!font) {
        TTF_Quit();
        return nullptr;
    }
    if (!face.Scalable)
        TTF_SetFontSizeDPI(font, ChooseStrike(font, face.StrikeCount, pixelHeight), 72, 72);
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    TTF_SetFontKerning(font, 0); // text output at a point places each glyph by its advance

    std::shared_ptr<TFontStrike> strike(new TFontStrike());
    strike->face_ = face;
    strike->font_.reset(font);
    strike->height_ = TTF_FontHeight(font);
    strike->ascent_ = TTF_FontAscent(font);
    for (char32_t ch = 0; ch < 256; ++ch)
        strike->latin_[ch] = strike->Rasterise(ch);
    return strike;
}

void TFontStrike::CloseFont::operator()(TTF_Font* font) const
{
    TTF_CloseFont(font);
    TTF_Quit();
}

TFontStrike::~TFontStrike() = default;

TGlyph TFontStrike::Rasterise(char32_t ch) const
{
    TGlyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_.get(), ch, &minX, &maxX, &minY, &maxY, &advance) != 0)
        return glyph;
    glyph.Advance = std::max(advance, 0);
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> image(
        TTF_RenderGlyph32_Solid(font_.get(), ch, SDL_Color{255, 255, 255, 255}), SDL_FreeSurface);
    if (!image)
        return glyph;
    // The image holds the glyph on its line: pen at x 0 and the line's top at y 0, moved right
    // or down when the glyph reaches left of the pen or above the ascent.
    const int originX = std::max(0, -minX);
    const int originY = std::max(0, maxY - ascent_);
    if (image->format->BytesPerPixel == 1) {
        glyph.Left = image->w;
        glyph.Right = 0;
        for (int y = 0; y < image->h; ++y) {
            const auto* row = static_cast<const Uint8*>(image->pixels) + y * image->pitch;
            for (int x = 0; x < image->w;) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < image->w && row[x])
                    ++x;
                glyph.Runs.push_back({static_cast<std::int16_t>(y - originY),
                                      static_cast<std::int16_t>(start - originX),
                                      static_cast<std::int16_t>(x - start)});
                glyph.Left = std::min(glyph.Left, start - originX);
                glyph.Right = std::max(glyph.Right, x - originX);
            }
        }
        if (glyph.Runs.empty())
            glyph.Left = glyph.Right = 0;
    }
    return glyph;
}

const TGlyph& TFontStrike::Glyph(char32_t ch) const
{
    if (ch < latin_.size())
        return latin_[ch];
    std::lock_guard lock(mutex_);
    if (auto found = others_.find(ch); found != others_.end())
        return found->second;
    if (others_.size() >= MaxOtherGlyphs)
        return latin_['?'];
    return others_.emplace(ch, Rasterise(ch)).first->second;
}
