/*
 * Checks the block writer against the reader: pictures from 1 to 32 bits and a wave are written,
 * read back through TPicture and TWave, and compared with the values put in. The raw bytes are
 * also walked with TByteReader, since a reader that accepts several forms would not show a header
 * that departs from the fixed one.
 */
#include "BlockFixtures.h"

#include "media/BlockWriter.h"
#include "media/ByteReader.h"
#include "media/Picture.h"
#include "media/Wave.h"

#include <gtest/gtest.h>

namespace {
// A 3 x 2 picture at each depth, with the 0x00RRGGBB values it must read back as.
struct RoundTrip {
    const char* name;
    TPictureData data;
    std::vector<std::uint32_t> expected;
};

// Input rows run top first and are packed without padding: three 24-bit pixels take 9 bytes. The
// 5-6-5 value 0x0841 holds 1, 2 and 1, which widen to 8 each. Index 200 has no colour in the table
// and reads as black.
std::vector<RoundTrip> RoundTrips()
{
    // Blue comes first in TRGBQuad, so {10, 20, 30} reads as 0x1E140A.
    std::vector<TRGBQuad> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {10, 20, 30, 0}};
    return {
        {"1 bit",
         {3, 2, 1, {palette[0], palette[1]}, Bytes({0b10100000, 0b01000000})},
         {0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0}},
        {"4 bits",
         {3, 2, 4, palette, Bytes({0x01, 0x20, 0x22, 0x10})},
         {0, 0xFFFFFF, 0x1E140A, 0x1E140A, 0x1E140A, 0xFFFFFF}},
        {"8 bits",
         {3, 2, 8, palette, Bytes({2, 1, 0, 0, 0, 200})},
         {0x1E140A, 0xFFFFFF, 0, 0, 0, 0}},
        {"16 bits 5-6-5",
         {3, 2, 16, {}, Bytes({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF, 0, 0, 0x41, 0x08})},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0x080808}},
        {"16 bits 5-5-5",
         {3,
          2,
          16,
          {},
          Bytes({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, 0, 0, 0x21, 0x04}),
          false},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0x080808}},
        {"24 bits",
         {3, 2, 24, {}, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})},
         {0x030201, 0x060504, 0x090807, 0x0C0B0A, 0x0F0E0D, 0x121110}},
        {"32 bits",
         {3, 2, 32, {}, Bytes({1,  2,  3,  0, 4,  5,  6,  0, 7,  8,  9,  0,
                               10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0})},
         {0x030201, 0x060504, 0x090807, 0x0C0B0A, 0x0F0E0D, 0x121110}},
    };
}
} // namespace

TEST(BlockWriter, PictureBlocksOfEveryDepthReadBack)
{
    for (const RoundTrip& t : RoundTrips()) {
        SCOPED_TRACE(t.name);
        const auto block = WritePictureBlock(t.data);
        TPicture p;
        p.ReadData(block);
        ASSERT_NE(p.DIB(), nullptr);
        EXPECT_EQ(p.DIB()->BitCount(), t.data.BitCount);
        std::vector<std::uint32_t> rgb(6);
        p.DIB()->ReadRGB(0, 0, 3, 2, rgb.data());
        EXPECT_EQ(rgb, t.expected);
        // Canonical header: size 40, planes 1, bit fields only at 16 and 32 bits, image size =
        // row size x height, colours used 0, and a full table at 8 bits or fewer.
        TByteReader r(block);
        // Passes the length byte and the four letters of the class name.
        r.Skip(5);
        EXPECT_EQ(r.U32(), 40u);
        r.Skip(8);
        EXPECT_EQ(r.U16(), 1u);
        r.Skip(2);
        const bool fields = t.data.BitCount == 16 || t.data.BitCount == 32;
        EXPECT_EQ(r.U32(), fields ? 3u : 0u);
        EXPECT_EQ(r.U32(), p.DIB()->RowSize() * 2);
        r.Skip(8);
        EXPECT_EQ(r.U32(), 0u);
        // Four bytes for each possible index: 8 at 1 bit, 1024 at 8 bits, even though the palette
        // there has three colours.
        const std::size_t table = t.data.BitCount <= 8 ? (4u << t.data.BitCount) : 0;
        EXPECT_EQ(block.size(), 5 + 40 + (fields ? 12 : 0) + table + p.DIB()->RowSize() * 2);
    }
}

TEST(BlockWriter, RejectsRowsThatDoNotMatchTheSize)
{
    // In turn: 3 bytes where 2 x 2 pixels need 12, a depth of 12 bits, and three colours where one
    // bit can index two.
    EXPECT_THROW(WritePictureBlock({2, 2, 24, {}, Bytes({1, 2, 3})}), std::invalid_argument);
    EXPECT_THROW(WritePictureBlock({1, 1, 12, {}, Bytes({1, 2})}), std::invalid_argument);
    EXPECT_THROW(WritePictureBlock({1, 1, 1, std::vector<TRGBQuad>(3), Bytes({0})}),
                 std::invalid_argument);
}

TEST(BlockWriter, WaveBlockHasTheStoredLayout)
{
    const TWaveFormat f = PcmFormat(2, 8000, 16);
    const std::vector<std::uint8_t> samples(2716, 0x55);
    const auto block = WriteWaveBlock(f, samples);
    // The 2716 sample bytes plus 45 others, the last of them a zero after the samples.
    EXPECT_EQ(block.size(), 2761u);
    TByteReader r(block);
    r.Skip(4);
    // The stored size is the block length plus two.
    EXPECT_EQ(r.U32(), 2763u);
    EXPECT_EQ(block.back(), 0);
    TWave wave;
    wave.ReadData(block);
    EXPECT_EQ(wave.Format(), f);
    EXPECT_EQ(wave.SampleData, samples);
}
