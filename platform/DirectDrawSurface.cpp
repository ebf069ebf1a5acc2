#include "platform/DirectDrawSurface.h"

#include "platform/Canvas.h"
#include "platform/Exception.h"
#include "platform/Messages.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
SDL_Surface* Sdl(void* native)
{
    return static_cast<SDL_Surface*>(native);
}

// Fills count bytes with a repeating 32-bit pattern, 32 bytes a step with ordinary stores: the
// frame stays in the cache for the drawing that follows (SDL's fill streams past the cache).
void FillPattern(std::uint8_t* p, std::size_t count, std::uint32_t pattern)
{
    using TBlock = std::uint32_t __attribute__((vector_size(32)));
    const TBlock block = {pattern, pattern, pattern, pattern, pattern, pattern, pattern, pattern};
    std::size_t i = 0;
    for (; i + sizeof(TBlock) <= count; i += sizeof(TBlock))
        std::memcpy(p + i, &block, sizeof(TBlock));
    for (; i < count; ++i)
        p[i] = static_cast<std::uint8_t>(pattern >> (8 * (i % 4)));
}

Uint32 SdlFormatOf(const TPixelFormat& f)
{
    if (f.BitCount == 8)
        return SDL_PIXELFORMAT_INDEX8;
    return SDL_MasksToPixelFormatEnum(f.BitCount, f.RMask, f.GMask, f.BMask, 0);
}
} // namespace

TDirectDrawSurface::TDirectDrawSurface(int width, int height, const TPixelFormat& format,
                                       bool systemMemory)
    : width_(width), height_(height), format_(format), systemMemory_(systemMemory)
{
    const Uint32 sdlFormat = SdlFormatOf(format);
    if (width <= 0 || height <= 0 || sdlFormat == SDL_PIXELFORMAT_UNKNOWN)
        throw EDirectDrawSurfaceError(FormatMessage(Msg::CannotMade, Msg::Surface));
    native_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, format.BitCount, sdlFormat);
    if (!native_)
        throw EDirectDrawSurfaceError(FormatMessage(Msg::CannotMade, Msg::Surface));
}

TDirectDrawSurface::~TDirectDrawSurface()
{
    canvas_.reset();
    SDL_FreeSurface(Sdl(native_));
}

std::uint32_t TDirectDrawSurface::MatchColor(TColor color) const
{
    color = ColorToRGB(color);
    return SDL_MapRGB(Sdl(native_)->format, RedOf(color), GreenOf(color), BlueOf(color));
}

TColor TDirectDrawSurface::PixelToColor(std::uint32_t pixel) const
{
    Uint8 r, g, b;
    SDL_GetRGB(pixel, Sdl(native_)->format, &r, &g, &b);
    return RGBColor(r, g, b);
}

void TDirectDrawSurface::Fill(std::uint32_t pixel)
{
    FillRect(ClientRect(), pixel);
}

void TDirectDrawSurface::FillRect(const TRect& rect, std::uint32_t pixel)
{
    TRect r = IntersectRect(rect, ClientRect());
    if (r.IsEmpty())
        return;
    const int bytes = format_.BytesPerPixel();
    if (bytes == 3) {
        SDL_Rect sr{r.Left, r.Top, r.Width(), r.Height()};
        SDL_FillRect(Sdl(native_), &sr, pixel);
    } else {
        // The pixel repeated over 32 bits; every row starts on a whole pixel, so the pattern
        // lines up again at each row start.
        std::uint32_t pattern = pixel;
        if (bytes == 1)
            pattern = (pixel & 0xFF) * 0x01010101u;
        else if (bytes == 2)
            pattern = (pixel & 0xFFFF) * 0x00010001u;
        const TPixelView v = View();
        const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * bytes;
        std::uint8_t* first = v.Row(r.Top) + static_cast<std::ptrdiff_t>(r.Left) * bytes;
        if (rowBytes == static_cast<std::size_t>(v.Pitch))
            FillPattern(first, rowBytes * r.Height(), pattern);
        else
            for (int y = 0; y < r.Height(); ++y)
                FillPattern(first + static_cast<std::ptrdiff_t>(y) * v.Pitch, rowBytes, pattern);
    }
    PixelsChanged();
}

void TDirectDrawSurface::SetColorKey(std::uint32_t key)
{
    colorKey_ = key;
}

bool TDirectDrawSurface::Lock(const TRect& rect, TPixelView& view)
{
    const TRect r = IntersectRect(rect, ClientRect());
    if (r != rect || rect.IsEmpty() || (canvas_ && canvas_->Holding()))
        return false;
    view = View();
    view.Bits += static_cast<std::ptrdiff_t>(r.Top) * view.Pitch + r.Left * format_.BytesPerPixel();
    view.Width = r.Width();
    view.Height = r.Height();
    ++lockCount_;
    return true;
}

void TDirectDrawSurface::Unlock()
{
    if (lockCount_ > 0)
        --lockCount_;
    // A lock gives write access: whatever was cached about the pixels may be stale now.
    PixelsChanged();
}

TPixelView TDirectDrawSurface::View() const
{
    SDL_Surface* s = Sdl(native_);
    return {static_cast<std::uint8_t*>(s->pixels), s->pitch, width_, height_, format_, colorKey_};
}

void TDirectDrawSurface::Draw(int x, int y, const TDirectDrawSurface& source, const TRect& srcRect,
                              bool transparent)
{
    KeyedCopy(View(), x, y, source.View(), srcRect, transparent, source.runs_);
    PixelsChanged();
}

void TDirectDrawSurface::StretchDraw(const TRect& destRect, const TDirectDrawSurface& source,
                                     const TRect& srcRect, bool transparent)
{
    KeyedStretchCopy(View(), destRect, source.View(), srcRect, transparent, source.runs_);
    PixelsChanged();
}

void TDirectDrawSurface::WriteRGB(int x, int y, int width, int height, const std::uint32_t* rgb)
{
    SDL_Surface* s = Sdl(native_);
    const int bpp = format_.BytesPerPixel();
    for (int row = 0; row < height; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= height_)
            continue;
        auto* line =
            static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(dy) * s->pitch;
        for (int col = 0; col < width; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= width_)
                continue;
            const std::uint32_t c = rgb[static_cast<std::size_t>(row) * width + col];
            const Uint32 pixel = SDL_MapRGB(s->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
            std::uint8_t* p = line + dx * bpp;
            switch (bpp) {
            case 1:
                *p = static_cast<std::uint8_t>(pixel);
                break;
            case 2:
                *reinterpret_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(pixel);
                break;
            case 3:
                p[0] = pixel & 0xFF;
                p[1] = (pixel >> 8) & 0xFF;
                p[2] = (pixel >> 16) & 0xFF;
                break;
            default:
                *reinterpret_cast<std::uint32_t*>(p) = pixel;
                break;
            }
        }
    }
}

void TDirectDrawSurface::SetPaletteEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    SDL_Palette* palette = Sdl(native_)->format->palette;
    if (!palette || index < 0 || index >= palette->ncolors)
        return;
    SDL_Color c{r, g, b, 255};
    SDL_SetPaletteColors(palette, &c, index, 1);
}

TCanvas& TDirectDrawSurface::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}
