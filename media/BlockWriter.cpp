/*
 * Builds picture and wave blocks in memory by appending fields through TByteWriter. The picture
 * writer checks depth, row bytes and palette before it writes anything. The wave writer works out
 * its length fields beforehand, since bytes already appended are not patched later.
 */
#include "media/BlockWriter.h"

#include <algorithm>
#include <stdexcept>

std::vector<std::uint8_t> WritePictureBlock(const TPictureData& picture)
{
    const int bits = picture.BitCount;
    if (picture.Width < 0 || picture.Height < 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        throw std::invalid_argument("picture size or depth");
    const std::size_t width = static_cast<std::size_t>(picture.Width);
    const std::size_t height = static_cast<std::size_t>(picture.Height);
    const std::size_t packed = (width * bits + 7) / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits pack into (120 + 7) / 8 = 15
    // bytes but occupy 151 / 32 * 4 = 16, so Fill adds 1.
    const std::size_t rowSize = (width * bits + 31) / 32 * 4;
    const std::size_t colors = bits <= 8 ? std::size_t{1} << bits : 0;
    if (picture.Rows.size() != packed * height || picture.Palette.size() > colors)
        throw std::invalid_argument("picture rows or palette");
    // Selects 3 in the compression field, which announces the three masks written after the
    // header.
    const bool bitFields = bits == 16 || bits == 32;

    TByteWriter w;
    w.U8(static_cast<std::uint8_t>(TDIB::StoredClassName.size())).Text(TDIB::StoredClassName);
    w.U32(40).I32(picture.Width).I32(picture.Height).U16(1).U16(static_cast<std::uint16_t>(bits));
    w.U32(bitFields ? 3 : 0).U32(static_cast<std::uint32_t>(rowSize * height));
    w.U32(0).U32(0).U32(0).U32(0);
    if (bits == 16 && picture.Rgb565)
        w.U32(0xF800).U32(0x07E0).U32(0x001F);
    else if (bits == 16)
        w.U32(0x7C00).U32(0x03E0).U32(0x001F);
    else if (bits == 32)
        w.U32(0xFF0000).U32(0xFF00).U32(0xFF);
    for (std::size_t i = 0; i < colors; ++i) {
        const TRGBQuad q = i < picture.Palette.size() ? picture.Palette[i] : TRGBQuad{};
        w.U8(q.Blue).U8(q.Green).U8(q.Red).U8(0);
    }
    // Testing before decrementing lets the unsigned counter stop at 0; a height of 0 writes no
    // rows.
    for (std::size_t y = height; y-- > 0;) {
        w.Raw(std::span(picture.Rows).subspan(y * packed, packed));
        w.Fill(rowSize - packed);
    }
    return std::move(w.Bytes);
}

std::vector<std::uint8_t> WriteWaveBlock(const TWaveFormat& format,
                                         std::span<const std::uint8_t> samples)
{
    const std::size_t chunks = 8 + TWaveFormat::StoredSize + 8 + samples.size() + 1;
    TByteWriter w;
    // For 100 sample bytes, chunks is 133 and this size field is 147.
    w.Text("RIFF").U32(static_cast<std::uint32_t>(4 + chunks + 10)).Text("WAVE");
    w.Text("fmt ").U32(TWaveFormat::StoredSize);
    w.U16(format.FormatTag).U16(format.Channels).U32(format.SamplesPerSec);
    w.U32(format.AvgBytesPerSec).U16(format.BlockAlign).U16(format.BitsPerSample);
    w.Text("data").U32(static_cast<std::uint32_t>(samples.size())).Raw(samples);
    w.U8(0);
    return std::move(w.Bytes);
}
