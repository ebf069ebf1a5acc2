/*
 * Turns font faces into ready-made glyphs, each stored as horizontal runs of set pixels, and keeps
 * them for reuse. A request for a family and pixel height goes through the cache, which finds the
 * face once per lower-cased name and loads a strike from it. Loading rasterises the first 256
 * characters at once; others are added under the strike's own lock when first asked for. Text is
 * measured by decoding UTF-8 one character at a time and adding up the advances.
 */
#include "platform/GlyphCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>

namespace {
TTF_Font* Ttf(void* font)
{
    return static_cast<TTF_Font*>(font);
}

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
        // With ascents 10, 13 and 16, a request of 14 picks 13 and a request of 8 falls back to
        // 10. Both comparisons are strict, so a repeated last strike never displaces the first one
        // found.
        if (i == 0 || ascent < smallestAscent)
            smallest = i, smallestAscent = ascent;
        if (ascent <= pixelHeight && (best < 0 || ascent > bestAscent))
            best = i, bestAscent = ascent;
    }
    return best >= 0 ? best : smallest;
}
} // namespace

// Null means failure. Each successful TTF_Init is matched by one TTF_Quit, either here when the
// font does not open or in the strike's destructor.
std::shared_ptr<TGlyphStrike> TGlyphStrike::Load(const TFontFace& face, int pixelHeight)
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
    // Trying the strikes leaves the font on the last one tried, so the chosen one has to be set
    // again.
    if (!face.Scalable)
        TTF_SetFontSizeDPI(font, ChooseStrike(font, face.StrikeCount, pixelHeight), 72, 72);
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    TTF_SetFontKerning(font, 0); // text output at a point places each glyph by its advance

    std::shared_ptr<TGlyphStrike> strike(new TGlyphStrike());
    strike->face_ = face;
    strike->font_ = font;
    strike->height_ = TTF_FontHeight(font);
    strike->ascent_ = TTF_FontAscent(font);
    // Rasterise reads font_ and ascent_, so both are set before this loop.
    for (char32_t ch = 0; ch < 256; ++ch)
        strike->latin_[ch] = strike->Rasterise(ch);
    return strike;
}

TGlyphStrike::~TGlyphStrike()
{
    if (font_) {
        TTF_CloseFont(Ttf(font_));
        TTF_Quit();
    }
}

TGlyph TGlyphStrike::Rasterise(char32_t ch) const
{
    TGlyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    // A character without metrics yields a glyph with no runs; a failed rendering below still
    // keeps its advance.
    if (TTF_GlyphMetrics32(Ttf(font_), ch, &minX, &maxX, &minY, &maxY, &advance) != 0)
        return glyph;
    glyph.Advance = std::max(advance, 0);
    SDL_Surface* image = TTF_RenderGlyph32_Solid(Ttf(font_), ch, SDL_Color{255, 255, 255, 255});
    if (!image)
        return glyph;
    // The image holds the glyph on its line: pen at x 0 and the line's top at y 0, moved right
    // or down when the glyph reaches left of the pen or above the ascent.
    const int originX = std::max(0, -minX);
    // With minX -2, originX is 2, so a run starting in image column 0 is stored at -2, left of the
    // pen.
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
                // A row 0 1 1 0 1 gives two runs: start 1 length 2, and start 4 length 1.
                while (x < image->w && row[x])
                    ++x;
                glyph.Runs.push_back({static_cast<std::int16_t>(y - originY),
                                      static_cast<std::int16_t>(start - originX),
                                      static_cast<std::int16_t>(x - start)});
                glyph.Left = std::min(glyph.Left, start - originX);
                glyph.Right = std::max(glyph.Right, x - originX);
            }
        }
        // A blank such as the space has no runs, and Left would otherwise keep the image width it
        // started from.
        if (glyph.Runs.empty())
            glyph.Left = glyph.Right = 0;
    }
    SDL_FreeSurface(image);
    return glyph;
}

// The first 256 glyphs are complete before Load returns the strike, so they are read without the
// lock. The lock also covers Rasterise, so late characters use this font one at a time.
const TGlyph& TGlyphStrike::Glyph(char32_t ch) const
{
    if (ch < latin_.size())
        return latin_[ch];
    std::lock_guard lock(mutex_);
    if (auto found = others_.find(ch); found != others_.end())
        return found->second;
    // Once the table is full, new characters show as '?' and are not stored; those already in it
    // are still found.
    if (others_.size() >= MaxOtherGlyphs)
        return latin_['?'];
    return others_.emplace(ch, Rasterise(ch)).first->second;
}

int TGlyphStrike::TextWidth(std::string_view utf8) const
{
    long long width = 0;
    for (std::size_t at = 0; at < utf8.size();)
        width += Glyph(NextCodePoint(utf8, at)).Advance;
    return static_cast<int>(std::min<long long>(width, 0x7FFFFFFF));
}

// Needs at < text.size(). Every path moves at forward, so a caller's loop ends; a malformed
// sequence consumes one byte and returns that byte's value.
char32_t NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t ch = 0, minimum = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0 || text.size() - at < static_cast<std::size_t>(length)) {
        ++at;
        return lead;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        ch = (ch << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (C0 80 would give 0, below the minimum 0x80), surrogates and values
    // past the Unicode range.
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++at;
        return lead;
    }
    at += length;
    return ch;
}

TGlyphCache::TGlyphCache(TLocator locator) : locator_(std::move(locator)) {}

std::shared_ptr<const TGlyphStrike> TGlyphCache::Strike(std::string_view family, int pixelHeight)
{
    std::string key(family);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Held through loading too, so two threads asking for the same strike do not both load it.
    std::lock_guard lock(mutex_);
    if (auto found = strikes_.find({key, pixelHeight}); found != strikes_.end())
        return found->second;

    auto face = faces_.find(key);
    if (face == faces_.end()) {
        if (faces_.size() >= MaxFamilies)
            faces_.clear();
        // A family the locator does not find is remembered as well, so it is not looked up again
        // while the entry lasts.
        face = faces_.emplace(key, locator_ ? locator_(family) : std::nullopt).first;
    }
    std::shared_ptr<const TGlyphStrike> strike;
    if (face->second)
        strike = TGlyphStrike::Load(*face->second, pixelHeight);

    if (strikes_.size() >= MaxStrikes) {
        // A count of 1 means only the cache holds the strike, and a stored null counts 0, so both
        // go. If all are in use, one entry is dropped anyway; its holders keep their strike alive.
        std::erase_if(strikes_, [](const auto& entry) { return entry.second.use_count() <= 1; });
        if (strikes_.size() >= MaxStrikes)
            strikes_.erase(strikes_.begin());
    }
    // A null result is stored too, so a failed load is not retried until its entry is dropped.
    strikes_.emplace(std::pair(std::move(key), pixelHeight), strike);
    return strike;
}

TGlyphCache& TGlyphCache::Shared()
{
    static TGlyphCache cache;
    return cache;
}
