#pragma once

#include "core/WaveFormat.h"
#include "media/Dib.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Appends little-endian fields to a byte vector; the writers below and hand-made test blocks
// use it.
class TByteWriter {
public:
    std::vector<std::uint8_t> Bytes;

    // Room reserved up front: GCC 12 at -O3 otherwise takes the growth of a vector that starts
    // with a few bytes for an overflow of its first block (-Wstringop-overflow, -Warray-bounds).
    TByteWriter() { Bytes.reserve(256); }

    TByteWriter& U8(std::uint8_t v)
    {
        Bytes.push_back(v);
        return *this;
    }
    TByteWriter& U16(std::uint16_t v)
    {
        return U8(static_cast<std::uint8_t>(v)).U8(static_cast<std::uint8_t>(v >> 8));
    }
    TByteWriter& U32(std::uint32_t v)
    {
        return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16));
    }
    TByteWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    TByteWriter& Text(std::string_view s)
    {
        Bytes.insert(Bytes.end(), s.begin(), s.end());
        return *this;
    }
    TByteWriter& Raw(std::span<const std::uint8_t> b)
    {
        Bytes.insert(Bytes.end(), b.begin(), b.end());
        return *this;
    }
    TByteWriter& Fill(std::size_t count, std::uint8_t v = 0)
    {
        Bytes.insert(Bytes.end(), count, v);
        return *this;
    }
};

// A picture to be written as a canonical "TDIB" block.
struct TPictureData {
    int Width = 0;
    int Height = 0;
    int BitCount = 24;
    // Up to 2 to the power of the bit count entries (8 bits or fewer); missing ones are written 0.
    std::vector<TRGBQuad> Palette;
    // Top row first, each row packed to (Width x BitCount + 7) div 8 bytes without padding.
    // 16-bit pixels are little-endian words, 24-bit ones blue, green, red, 32-bit ones
    // little-endian 0x00RRGGBB.
    std::vector<std::uint8_t> Rows;
    // Channel layout of 16-bit pixels: 5-6-5 when set, else 5-5-5.
    bool Rgb565 = true;
};

// The canonical picture block: 40-byte header, bottom-up rows, bit-field masks at 16 and 32
// bits, a full colour table at 8 bits or fewer. Throws std::invalid_argument on data that does
// not match its size and depth.
std::vector<std::uint8_t> WritePictureBlock(const TPictureData& picture);

// The canonical wave block: "RIFF", a size 10 more than the bytes that follow it, "WAVE",
// a 16-byte "fmt " chunk, the "data" chunk, and one 0 byte that ends the chunk list.
std::vector<std::uint8_t> WriteWaveBlock(const TWaveFormat& format,
                                         std::span<const std::uint8_t> samples);
