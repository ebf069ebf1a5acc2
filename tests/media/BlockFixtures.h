/*
 * Builds picture and wave blocks byte by byte, so that a test can give a header field a value of
 * its choice, valid or not. The header functions return a writer to which the test appends masks,
 * colour table and pixels; PictureBlock puts a class name in front of finished bytes.
 */
#pragma once

#include "media/BlockWriter.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Hand-made picture and wave blocks for the reader tests.
struct TDibHeader {
    std::uint32_t Size = 40;
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::uint16_t BitCount = 24;
    std::uint32_t Compression = 0;
    std::uint32_t ImageSize = 0;
    std::uint32_t ColorsUsed = 0;
};

// Writes 40 bytes whatever Size says, with planes fixed at 1.
inline TByteWriter DibHeader(const TDibHeader& h)
{
    TByteWriter w;
    w.U32(h.Size).I32(h.Width).I32(h.Height).U16(1).U16(h.BitCount).U32(h.Compression);
    w.U32(h.ImageSize).U32(0).U32(0).U32(h.ColorsUsed).U32(0);
    return w;
}

inline TByteWriter Os2Header(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount)
{
    TByteWriter w;
    w.U32(12).U16(width).U16(height).U16(1).U16(bitCount);
    return w;
}

inline std::vector<std::uint8_t> PictureBlock(std::span<const std::uint8_t> dib,
                                              std::string_view className = "TDIB")
{
    TByteWriter w;
    w.U8(static_cast<std::uint8_t>(className.size())).Text(className).Raw(dib);
    // A member is not moved implicitly on return, so the move avoids a copy.
    return std::move(w.Bytes);
}

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline TWaveFormat PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes per frame, and 32000 bytes per second at
    // 8000.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return {TWaveFormat::Pcm, channels, rate, rate * align, align, bits};
}

inline TByteWriter& FmtChunk(TByteWriter& w, const TWaveFormat& f)
{
    w.Text("fmt ").U32(16).U16(f.FormatTag).U16(f.Channels).U32(f.SamplesPerSec);
    return w.U32(f.AvgBytesPerSec).U16(f.BlockAlign).U16(f.BitsPerSample);
}

inline TByteWriter RiffStart()
{
    TByteWriter w;
    w.Text("RIFF").U32(0).Text("WAVE");
    return w;
}
