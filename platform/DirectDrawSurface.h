#pragma once

#include "core/Color.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "pixels/KeyedCopy.h"
#include "pixels/PixelBuffer.h"

#include <cstdint>
#include <memory>

class TCanvas;

// A display surface: pixels in one pixel format, a source colour key, keyed block copies and
// locking for direct pixel access. The surface owns its pixels.
class TDirectDrawSurface {
public:
    TDirectDrawSurface(int width, int height, const TPixelFormat& format, bool systemMemory = true);
    ~TDirectDrawSurface();
    TDirectDrawSurface(const TDirectDrawSurface&) = delete;
    TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect ClientRect() const { return {0, 0, width_, height_}; }
    const TPixelFormat& Format() const { return format_; }
    int BitCount() const { return format_.BitCount; }
    bool SystemMemory() const { return systemMemory_; }

    // The native pixel value of a colour value on this surface; the pixels are left alone.
    std::uint32_t MatchColor(TColor color) const;
    // The colour value a native pixel value shows (palette or channel bits widened to 8 bits).
    TColor PixelToColor(std::uint32_t pixel) const;

    void Fill(std::uint32_t pixel);
    void FillRect(const TRect& rect, std::uint32_t pixel);

    // Source colour key, in this surface's own pixel format.
    std::uint32_t ColorKey() const { return colorKey_; }
    void SetColorKey(std::uint32_t key);

    // Direct access to a rectangle; fails (false) for a rectangle outside the surface or while
    // the canvas holds the surface. Every successful Lock is paired with one Unlock.
    bool Lock(const TRect& rect, TPixelView& view);
    void Unlock();
    bool Locked() const { return lockCount_ > 0; }

    // The whole surface for drawing code that manages its own bounds.
    TPixelView View() const;

    // Moves the pixels, content and all, into lent memory (the window's picture, so that a
    // flip needs no copy), or back into the surface's own memory. False when the memory does not
    // fit. Drawing code takes the surface's view afresh for every operation, so a move between
    // operations is safe.
    bool MovePixelsTo(const TPixelView& memory);
    void MovePixelsHome();

    // Keyed block copy of srcRect of source with its top-left corner at (x, y), both rectangles
    // clipped alike; keyed with the source's colour key when transparent.
    void Draw(int x, int y, const TDirectDrawSurface& source, const TRect& srcRect,
              bool transparent);
    // Keyed stretching block copy of srcRect onto destRect, clipped to this surface.
    void StretchDraw(const TRect& destRect, const TDirectDrawSurface& source, const TRect& srcRect,
                     bool transparent);

    // Writes 0x00RRGGBB pixels (rows top-down) into a rectangle, converting each one exactly as
    // MatchColor converts a colour value.
    void WriteRGB(int x, int y, int width, int height, const std::uint32_t* rgb);

    // Sets entry i of an 8-bit surface's palette (ignored at other depths).
    void SetPaletteEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);

    // The text canvas bound to this surface, made on first use and kept with it.
    TCanvas& Canvas();

private:
    int width_, height_;
    TPixelFormat format_;
    bool systemMemory_;
    std::uint32_t colorKey_ = 0;
    int lockCount_ = 0;
    std::unique_ptr<TPixelBuffer> pixels_;
    std::unique_ptr<TCanvas> canvas_;
    // Where this surface's opaque pixels lie, for keyed copies from it; dropped whenever the
    // pixels may have changed.
    mutable TKeyedRuns runs_;

    friend class TCanvas;
    void PixelsChanged() { runs_.Invalidate(); }
};
