/*
 * Draws text straight into a surface's pixels. TextOut takes hold of the surface, gets a cached
 * strike from CurrentStrike, matches the colours and picks the DrawText instance for the pixel
 * size. DrawText turns each glyph into horizontal runs, which FillClipped cuts to the view. The
 * hold lasts over further TextOut calls until Release reports the changed pixels.
 */
#include "platform/Canvas.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "core/Utf8.h"
#include "pixels/PixelIo.h"
#include "platform/DirectDrawSurface.h"
#include "platform/GlyphSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MaxPixelHeight = 1000;

// Does no clipping: the caller must pass a span that lies wholly inside the row.
template <int Bytes> void FillSpan(std::uint8_t* p, int count, std::uint32_t pixel)
{
    for (int i = 0; i < count; ++i, p += Bytes)
        TPixelIo<Bytes>::Store(p, pixel);
}

// Fills [left, right) of row y, clipped to the view. 64-bit so no position can overflow.
template <int Bytes>
void FillClipped(const TPixelView& view, long long y, long long left, long long right,
                 std::uint32_t pixel)
{
    if (y < 0 || y >= view.Height)
        return;
    left = std::max(left, 0LL);
    right = std::min(right, static_cast<long long>(view.Width));
    if (left >= right)
        return;
    FillSpan<Bytes>(view.Row(static_cast<int>(y)) + left * Bytes, static_cast<int>(right - left),
                    pixel);
}

template <int Bytes>
void DrawText(const TPixelView& view, const TGlyphStrike& strike, long long x, long long y,
              std::string_view text, bool opaque, std::uint32_t background, std::uint32_t pixel)
{
    if (opaque) {
        const long long right = x + strike.TextWidth(text);
        // The row range is cut to the view first, so a cell far above or below it costs no empty
        // passes.
        for (long long row = std::max(y, 0LL);
             row < std::min(y + strike.Height(), static_cast<long long>(view.Height)); ++row)
            FillClipped<Bytes>(view, row, x, right, background);
    }
    long long pen = x;
    for (std::size_t at = 0; at < text.size();) {
        // The loop has no step of its own; it relies on NextCodePoint moving at forward.
        const TGlyph& glyph = strike.Glyph(NextCodePoint(text, at));
        // Skips glyphs wholly left or right of the view, but the pen below still advances, so
        // later glyphs keep their places.
        if (pen + glyph.Right > 0 && pen + glyph.Left < view.Width)
            for (const TGlyphRun& run : glyph.Runs)
                FillClipped<Bytes>(view, y + run.Dy, pen + run.Dx, pen + run.Dx + run.Length,
                                   pixel);
        pen += glyph.Advance;
    }
}

} // namespace

TCanvas::TCanvas(TDirectDrawSurface& surface) : surface_(surface), glyphs_(DefaultGlyphSource()) {}

TCanvas::TCanvas(TDirectDrawSurface& surface, TGlyphSource& glyphs)
    : surface_(surface), glyphs_(&glyphs)
{
}

TCanvas::~TCanvas() = default;

int TCanvas::PixelHeightOf(int pointSize)
{
    // Rounded half away from zero; a negative size is taken by its magnitude.
    const long long magnitude = std::llabs(static_cast<long long>(pointSize));
    // Adding 36, half of 72, rounds to nearest: size 8 gives 804 / 72 = 11. Size 0 would give 0
    // and is raised to 1.
    return static_cast<int>(
        std::clamp((magnitude * 96 + 36) / 72, 1LL, static_cast<long long>(MaxPixelHeight)));
}

const TGlyphStrike* TCanvas::CurrentStrike()
{
    const int pixelHeight = PixelHeightOf(Font.Size);
    // Pixel heights are at least 1, so a stored 0 means no lookup has been made yet. A null result
    // is kept as well and not asked for again until the name or height changes.
    if (strikeName_ != Font.Name || strikeSize_ != pixelHeight || strikeSize_ == 0) {
        strike_ = glyphs_ ? glyphs_->Strike(Font.Name, pixelHeight) : nullptr;
        strikeName_ = Font.Name;
        strikeSize_ = pixelHeight;
    }
    return strike_.get();
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    if (!holding_) {
        // Tested only when the hold begins; later calls go on under the same hold.
        if (surface_.Locked())
            throw ECanvasError(std::string(Msg::NoCanvas));
        holding_ = true;
    }
    // The hold is already taken here, so even a call that draws nothing needs a Release.
    const TGlyphStrike* strike = CurrentStrike();
    if (!strike || text.empty())
        return;
    const TPixelView view = surface_.View();
    const bool opaque = Brush.Style == bsSolid;
    const std::uint32_t background = opaque ? surface_.MatchColor(Brush.Color) : 0;
    const std::uint32_t pixel = surface_.MatchColor(Font.Color);
    // Choosing the pixel size once per call makes it a compile-time constant in the inner loops.
    switch (view.Format.BytesPerPixel()) {
    case 1:
        DrawText<1>(view, *strike, x, y, text, opaque, background, pixel);
        break;
    case 2:
        DrawText<2>(view, *strike, x, y, text, opaque, background, pixel);
        break;
    case 3:
        DrawText<3>(view, *strike, x, y, text, opaque, background, pixel);
        break;
    case 4:
        DrawText<4>(view, *strike, x, y, text, opaque, background, pixel);
        break;
    default:
        break;
    }
}

int TCanvas::TextWidth(std::string_view text)
{
    const TGlyphStrike* strike = CurrentStrike();
    return strike ? strike->TextWidth(text) : 0;
}

int TCanvas::TextHeight(std::string_view)
{
    const TGlyphStrike* strike = CurrentStrike();
    return strike ? strike->Height() : 0;
}

void TCanvas::Release()
{
    // Only a held canvas reports a change, so a repeated Release does nothing.
    if (holding_)
        surface_.PixelsChanged();
    holding_ = false;
}
