#pragma once

#include <cstddef>
#include <cstdint>

// Layout of one pixel on a surface: 8 bits (palette), 16 (5-5-5 or 5-6-5), 24 or 32 (8-8-8).
struct TPixelFormat {
    int BitCount = 32;
    std::uint32_t RMask = 0x00FF0000, GMask = 0x0000FF00, BMask = 0x000000FF;

    constexpr int BytesPerPixel() const { return (BitCount + 7) / 8; }
    friend constexpr bool operator==(const TPixelFormat&, const TPixelFormat&) = default;

    static constexpr TPixelFormat Rgb888() { return {32, 0x00FF0000, 0x0000FF00, 0x000000FF}; }
    static constexpr TPixelFormat Rgb24() { return {24, 0x00FF0000, 0x0000FF00, 0x000000FF}; }
    static constexpr TPixelFormat Rgb565() { return {16, 0xF800, 0x07E0, 0x001F}; }
    static constexpr TPixelFormat Rgb555() { return {16, 0x7C00, 0x03E0, 0x001F}; }
    static constexpr TPixelFormat Indexed8() { return {8, 0, 0, 0}; }
};

// Direct access to a locked rectangle of a surface: Bits is its top-left pixel, Pitch the
// distance in bytes between rows, ColorKey the surface's source colour key in its own format.
struct TPixelView {
    std::uint8_t* Bits = nullptr;
    int Pitch = 0;
    int Width = 0;
    int Height = 0;
    TPixelFormat Format;
    std::uint32_t ColorKey = 0;

    std::uint8_t* Row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * Pitch; }
};
