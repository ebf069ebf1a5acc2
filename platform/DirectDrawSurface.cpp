/*
 * Gives a pixel buffer of fixed size and format its drawing operations: fills, keyed copies, raw
 * writes, locks and a canvas. They reach the pixels through View, which follows the buffer when
 * its memory moves, so a view must not be kept across MovePixelsTo or MovePixelsHome. Operations
 * that write or move pixels end in PixelsChanged, because data cached about them would otherwise
 * go stale; new writing code must do the same.
 */
#include "platform/DirectDrawSurface.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "platform/Canvas.h"

#include "pixels/PixelIo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
// Fills count bytes with a repeating 32-bit pattern, 32 bytes a step with ordinary stores: the
// frame stays in the cache for the drawing that follows (a streaming fill would push it out).
void FillPattern(std::uint8_t* p, std::size_t count, std::uint32_t pattern)
{
    using TBlock = std::uint32_t __attribute__((vector_size(32)));
    const TBlock block = {pattern, pattern, pattern, pattern, pattern, pattern, pattern, pattern};
    std::size_t i = 0;
    // Whole blocks first, then single bytes, lowest byte of the pattern first. For 70 bytes that
    // is two blocks and 6 bytes; 64 is a multiple of 4, so the tail continues the pattern in step.
    // The memcpy allows a start that is not aligned to 32 bytes.
    for (; i + sizeof(TBlock) <= count; i += sizeof(TBlock))
        std::memcpy(p + i, &block, sizeof(TBlock));
    for (; i < count; ++i)
        p[i] = static_cast<std::uint8_t>(pattern >> (8 * (i % 4)));
}
} // namespace

TDirectDrawSurface::TDirectDrawSurface(int width, int height, const TPixelFormat& format,
                                       bool systemMemory)
    : width_(width), height_(height), format_(format), systemMemory_(systemMemory)
{
    pixels_ = TPixelBuffer::Make(width, height, format);
    if (!pixels_)
        throw EDirectDrawSurfaceError(FormatMessage(Msg::CannotMade, Msg::Surface));
}

TDirectDrawSurface::~TDirectDrawSurface()
{
    // The canvas was built on this surface, so it goes while the pixels are still there.
    canvas_.reset();
}

std::uint32_t TDirectDrawSurface::MatchColor(TColor color) const
{
    color = ColorToRGB(color);
    return pixels_->MapRGB(RedOf(color), GreenOf(color), BlueOf(color));
}

TColor TDirectDrawSurface::PixelToColor(std::uint32_t pixel) const
{
    std::uint8_t r, g, b;
    pixels_->GetRGB(pixel, r, g, b);
    return RGBColor(r, g, b);
}

bool TDirectDrawSurface::MovePixelsTo(const TPixelView& memory)
{
    // Nothing is scaled or converted here: size and format must match exactly, and a mismatch is
    // refused before any pixel moves.
    if (memory.Width != width_ || memory.Height != height_ || !(memory.Format == format_) ||
        !pixels_->MoveTo(memory.Bits, memory.Pitch))
        return false;
    PixelsChanged();
    return true;
}

void TDirectDrawSurface::MovePixelsHome()
{
    pixels_->MoveHome();
    PixelsChanged();
}

void TDirectDrawSurface::Fill(std::uint32_t pixel)
{
    // The value is a raw pixel in the surface's own format; MatchColor makes one from a TColor.
    FillRect(ClientRect(), pixel);
}

void TDirectDrawSurface::FillRect(const TRect& rect, std::uint32_t pixel)
{
    TRect r = IntersectRect(rect, ClientRect());
    if (r.IsEmpty())
        return;
    const int bytes = format_.BytesPerPixel();
    // Three-byte pixels do not repeat evenly within 32 bits, so they are stored one at a time.
    if (bytes == 3) {
        const TPixelView v = View();
        for (int y = r.Top; y < r.Bottom; ++y)
            for (std::uint8_t *p = v.Row(y) + r.Left * 3, *end = p + r.Width() * 3; p < end; p += 3)
                TPixelIo<3>::Store(p, pixel);
    } else {
        // The pixel repeated over 32 bits; every row starts on a whole pixel, so the pattern
        // lines up again at each row start.
        std::uint32_t pattern = pixel;
        // A one-byte 0x2A becomes 0x2A2A2A2A and a two-byte 0xF800 becomes 0xF800F800; a four-byte
        // pixel is the pattern already.
        if (bytes == 1)
            pattern = (pixel & 0xFF) * 0x01010101u;
        else if (bytes == 2)
            pattern = (pixel & 0xFFFF) * 0x00010001u;
        const TPixelView v = View();
        const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * bytes;
        std::uint8_t* first = v.Row(r.Top) + static_cast<std::ptrdiff_t>(r.Left) * bytes;
        // Full rows without padding form one unbroken run: 640 by 480 pixels of 2 bytes at a pitch
        // of 1280 are one fill of 614400 bytes. Otherwise each row is filled apart, leaving the
        // bytes between them untouched.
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
    // Unlike a fill, a lock is not clipped: a rectangle that is empty or reaches outside is
    // refused, as is any lock while the canvas is holding the surface.
    if (r != rect || rect.IsEmpty() || (canvas_ && canvas_->Holding()))
        return false;
    view = View();
    // The view is narrowed to the rectangle, so its pixel 0,0 is the rectangle's corner. With Left
    // 10, Top 2, a pitch of 1280 and 2-byte pixels, Bits moves on by 2580 bytes.
    view.Bits += static_cast<std::ptrdiff_t>(r.Top) * view.Pitch + r.Left * format_.BytesPerPixel();
    view.Width = r.Width();
    view.Height = r.Height();
    // Locks are counted, so several may be open at once and each needs its own Unlock.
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
    return pixels_->View(colorKey_);
}

void TDirectDrawSurface::Draw(int x, int y, const TDirectDrawSurface& source, const TRect& srcRect,
                              bool transparent)
{
    // The runs handed over are the source's, as its pixels are the ones tested for transparency;
    // only this surface changes.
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
    const TPixelView v = View();
    // The store for the pixel size is chosen once, outside the loops. Clipping is done pixel by
    // pixel, so x and y may be negative: at x = -2 the first two columns are skipped and the third
    // lands in column 0.
    WithPixelIo(format_.BytesPerPixel(), [&]<typename TIo>(TIo) {
        for (int row = 0; row < height; ++row) {
            const int dy = y + row;
            if (dy < 0 || dy >= height_)
                continue;
            for (int col = 0; col < width; ++col) {
                const int dx = x + col;
                if (dx < 0 || dx >= width_)
                    continue;
                // The index counts skipped pixels too, keeping source and target aligned. Red is
                // in bits 16 to 23, green in 8 to 15, blue in 0 to 7; the top byte is ignored.
                const std::uint32_t c = rgb[static_cast<std::size_t>(row) * width + col];
                TIo::Store(v.Row(dy) + static_cast<std::ptrdiff_t>(dx) * v.Format.BytesPerPixel(),
                           pixels_->MapRGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
            }
        }
    });
    PixelsChanged();
}

void TDirectDrawSurface::SetPaletteEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    pixels_->SetPaletteEntry(index, r, g, b);
}

TCanvas& TDirectDrawSurface::Canvas()
{
    // Made on first use and then kept, so later calls return the same canvas.
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}
