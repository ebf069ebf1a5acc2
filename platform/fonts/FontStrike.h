#pragma once

#include "platform/GlyphSource.h"
#include "platform/fonts/FontLocator.h"

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

struct _TTF_Font;

// A face of a font file at one pixel size, rasterised with SDL_ttf. Latin-1 is rasterised up
// front; other characters on first use.
class TFontStrike final : public TGlyphStrike {
public:
    // Nothing when the file cannot be opened as a font.
    static std::shared_ptr<TFontStrike> Load(const TFontFace& face, int pixelHeight);
    ~TFontStrike() override;
    TFontStrike(const TFontStrike&) = delete;
    TFontStrike& operator=(const TFontStrike&) = delete;

    const TFontFace& Face() const { return face_; }
    int Height() const override { return height_; }
    int Ascent() const override { return ascent_; }
    const TGlyph& Glyph(char32_t ch) const override;

private:
    // Closes the font and lets go of the library's hold taken when it was opened.
    struct CloseFont {
        void operator()(_TTF_Font* font) const;
    };

    TFontStrike() = default;
    TGlyph Rasterise(char32_t ch) const;

    TFontFace face_;
    std::unique_ptr<_TTF_Font, CloseFont> font_;
    int height_ = 0, ascent_ = 0;
    std::array<TGlyph, 256> latin_;
    mutable std::mutex mutex_; // guards others_ and the font handle after loading
    mutable std::unordered_map<char32_t, TGlyph> others_;
};
