#pragma once

#include "core/PixelFormat.h"

#include <array>
#include <cstdint>
#include <memory>

// Pixels in memory with their layout: rows top-down, each row padded to a multiple of 4 bytes,
// the first row 64-byte aligned, every pixel 0 at first. An 8-bit buffer is palette-indexed
// (256 entries, white at first); other depths hold red, green and blue channels.
//
// The layouts held are the usual desktop ones: 16 bits as 5-6-5 or 5-5-5 (either channel
// order), 24 and 32 bits as 8-8-8 (either order, and the two 32-bit layouts with the padding
// byte first), and 12-bit 4-4-4. Masks left 0 stand for the first layout of their depth.
// Copies the rows of one view into another of the same size and depth; the bytes past each row
// (a wider pitch) are left alone.
void CopyRows(const TPixelView& from, const TPixelView& to);

class TPixelBuffer {
public:
    // Nothing for a size that is not positive or too large, a layout not held, or no memory.
    static std::unique_ptr<TPixelBuffer> Make(int width, int height, const TPixelFormat& format);
    ~TPixelBuffer();
    TPixelBuffer(const TPixelBuffer&) = delete;
    TPixelBuffer& operator=(const TPixelBuffer&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    std::uint8_t* Bits() const { return bits_; }

    // The whole buffer in the format it was made with.
    TPixelView View(std::uint32_t colorKey) const;

    // Moves the pixels, content and all, into memory lent from elsewhere (the window's own
    // picture, so that showing it needs no copy): rows pitch bytes apart, each holding a whole
    // row, the first 64-byte aligned. False, with nothing changed, when the memory does not fit.
    // The buffer's own block stays allocated, so moving back home cannot fail.
    bool MoveTo(std::uint8_t* bits, int pitch);
    void MoveHome();
    bool AtHome() const { return bits_ == home_.get(); }

    // The pixel value closest to an 8-bit-per-channel colour: the channels' top bits, or the
    // nearest palette entry (the first of equals).
    std::uint32_t MapRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    // The colour a pixel value shows: channel bits widened to 8 bits (v x 255 / max, rounded
    // down), or the palette entry (black beyond the palette).
    void GetRGB(std::uint32_t pixel, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;

    // Sets entry i of an 8-bit buffer's palette (ignored at other depths and outside 0..255).
    void SetPaletteEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);

private:
    struct TChannelBits {
        std::uint32_t Mask = 0;
        int Shift = 0, Bits = 0;
    };
    struct TEntry {
        std::uint8_t R = 255, G = 255, B = 255;
    };
    struct TFreeAligned {
        void operator()(std::uint8_t* p) const;
    };

    TPixelBuffer() = default;

    int width_ = 0, height_ = 0, pitch_ = 0;
    TPixelFormat format_;
    bool palette_ = false;
    TChannelBits red_, green_, blue_;
    std::array<TEntry, 256> entries_{};
    std::unique_ptr<std::uint8_t, TFreeAligned> home_;
    int homePitch_ = 0;
    std::uint8_t* bits_ = nullptr; // home_ or lent memory
    void MoveRowsTo(std::uint8_t* bits, int pitch);
};
