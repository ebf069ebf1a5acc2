/*
 * Feeds TDIB bitmaps assembled byte by byte and checks the pixels it gives back as 0x00RRGGBB, top
 * row first. The cases cover row order, colour tables, channel masks, short data and run-length
 * data. LoadDib and AllRGB are the usual way in and out; for run-length data RleHeader makes the
 * table so that Indices can recover each pixel's table index from its red value. Such data stays
 * compressed after loading and is expanded by the first read of the pixels, so a test must look at
 * Compressed before it reads.
 */
#include "BlockFixtures.h"

#include "core/Exception.h"
#include "media/Dib.h"
#include "media/Picture.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {
TDIB LoadDib(std::span<const std::uint8_t> data)
{
    TDIB dib;
    dib.LoadFromBytes(data);
    return dib;
}

std::vector<std::uint32_t> AllRGB(const TDIB& dib)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dib.Width()) * dib.Height());
    dib.ReadRGB(0, 0, dib.Width(), dib.Height(), out.data());
    return out;
}

// Appends to w itself; the value returned is a copy that the callers here ignore. The arguments
// are red, green, blue, but the bytes go out blue first with a zero fourth.
TByteWriter Quad(TByteWriter& w, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    w.U8(b).U8(g).U8(r).U8(0);
    return w;
}
} // namespace

TEST(Dib, BottomUp24BitRowsReadTopFirst)
{
    auto w = DibHeader({.Width = 2, .Height = 2, .BitCount = 24});
    // Bottom row first: blue, green, red per pixel, rows padded to 8 bytes.
    w.Raw(Bytes({1, 2, 3, 4, 5, 6, 0, 0}));
    // The row stored last is the top one: its first pixel, bytes 10 20 30, comes out first as
    // 0x302010.
    w.Raw(Bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0}));
    TDIB dib = LoadDib(w.Bytes);
    EXPECT_EQ(dib.Width(), 2);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(dib.BitCount(), 24);
    EXPECT_EQ(dib.RowSize(), 8u);
    EXPECT_TRUE(dib.ColorTable().empty());
    EXPECT_EQ(AllRGB(dib), (std::vector<std::uint32_t>{0x302010, 0x605040, 0x030201, 0x060504}));
}

TEST(Dib, TopDownGivesTheSamePictureAsBottomUp)
{
    const auto top = Bytes({9, 8, 7, 0});
    const auto bottom = Bytes({1, 2, 3, 0});
    auto up = DibHeader({.Width = 1, .Height = 2});
    up.Raw(bottom).Raw(top);
    auto down = DibHeader({.Width = 1, .Height = -2});
    down.Raw(top).Raw(bottom);
    TDIB a = LoadDib(up.Bytes);
    TDIB b = LoadDib(down.Bytes);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(AllRGB(a), AllRGB(b));
    // Pixels gives the same bytes for both, so code using it need not know which row order was
    // loaded.
    EXPECT_TRUE(std::ranges::equal(a.Pixels(), b.Pixels()));
    EXPECT_EQ(AllRGB(a)[0], 0x070809u);
}

TEST(Dib, BitFieldMasksAreReadWhereTheyStand)
{
    // Masks listed as red $001F, green $07E0, blue $F800: counts 5-6-5, blue in the high bits.
    auto w = DibHeader({.Width = 1, .Height = 1, .BitCount = 16, .Compression = 3});
    w.U32(0x001F).U32(0x07E0).U32(0xF800);
    // The second value is padding: a 2-byte pixel has to fill a 4-byte row.
    w.U16(0xF800 | (0x3F << 5)).U16(0); // full blue and green, no red
    TDIB dib = LoadDib(w.Bytes);
    EXPECT_EQ(dib.Layout(), (TChannelLayout{5, 6, 5}));
    EXPECT_EQ(AllRGB(dib)[0], 0x00FFFFu);
}

namespace {
struct MaskCase {
    const char* name;
    std::uint16_t bits;
    std::uint32_t red, green, blue;
};

// Puts each channel value at the lowest set bit of its mask, so the values are given unshifted. A
// mask must not be zero: countr_zero would return 32, and shifting a 32-bit value that far is
// undefined.
TByteWriter BitFieldDib(const MaskCase& c, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    auto w = DibHeader({.Width = 1, .Height = 1, .BitCount = c.bits, .Compression = 3});
    w.U32(c.red).U32(c.green).U32(c.blue);
    const std::uint32_t pixel = (r << std::countr_zero(c.red)) | (g << std::countr_zero(c.green)) |
                                (b << std::countr_zero(c.blue));
    for (int i = 0; i < 4; ++i)
        w.U8(static_cast<std::uint8_t>(i < c.bits / 8 ? pixel >> (8 * i) : 0));
    return w;
}
} // namespace

TEST(Dib, EveryAcceptedLayoutIsReadAtItsMasksPlaces)
{
    struct Case {
        MaskCase masks;
        std::uint32_t r, g, b; // channel values as stored, at their own widths
        std::uint32_t expected;
    };
    // 5-bit 0x11 widens to 0x8C, 5-bit 0x05 to 0x29, 5-bit 0x0A to 0x52, 6-bit 0x2A to 0xAA.
    const std::vector<Case> cases = {
        {{"32 bits, red high, green low, blue between", 32, 0xFF000000, 0x00000FF0, 0x00FF0000},
         0x12,
         0x34,
         0x56,
         0x123456},
        {{"32 bits, red in the low byte", 32, 0x000000FF, 0x0000FF00, 0x00FF0000},
         0x12,
         0x34,
         0x56,
         0x123456},
        {{"24 bits, red in the first byte", 24, 0x0000FF, 0x00FF00, 0xFF0000},
         0x12,
         0x34,
         0x56,
         0x123456},
        {{"16 bits 5-6-5, blue high", 16, 0x001F, 0x07E0, 0xF800}, 0x11, 0x2A, 0x05, 0x8CAA29},
        {{"16 bits 5-5-5, one bit up", 16, 0xF800, 0x07C0, 0x003E}, 0x11, 0x0A, 0x05, 0x8C5229},
        {{"16 bits 5-5-5, red low", 16, 0x001F, 0x03E0, 0x7C00}, 0x11, 0x0A, 0x05, 0x8C5229},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.masks.name);
        TDIB dib = LoadDib(BitFieldDib(c.masks, c.r, c.g, c.b).Bytes);
        EXPECT_EQ(AllRGB(dib)[0], c.expected);
    }
}

TEST(Dib, MasksThatDescribeNoAcceptedLayoutAreRejected)
{
    // A layout is refused for overlapping channels, for gaps within one, for widths such as 7 bits
    // or 6-5-5, and for bits outside the pixel. The 8-bit case shows that masks are checked even
    // where pixels are table indexes.
    const std::vector<MaskCase> cases = {
        {"32 bits, red and green the same bits", 32, 0xFF0000, 0xFF0000, 0x0000FF},
        {"32 bits, red and green sharing four bits", 32, 0xFF0000, 0x0FF000, 0x0000FF},
        {"32 bits, red with a gap", 32, 0x80FF0000, 0x00FF00, 0x0000FF},
        {"32 bits, blue 7 bits wide", 32, 0x00FF0000, 0x0000FF00, 0xFE000000},
        {"24 bits, red beyond the pixel", 24, 0xFF000000, 0xFF0000, 0x00FF00},
        {"16 bits, red with a gap", 16, 0x801F, 0x03E0, 0x7C00},
        {"16 bits, blue and green sharing a bit", 16, 0xF800, 0x07E0, 0x003E},
        {"16 bits, 6-5-5 with red low", 16, 0x003F, 0x07C0, 0xF800},
        {"16 bits, 5-5-5 beyond the pixel", 16, 0x7C000000, 0x03E00000, 0x001F0000},
        {"16 bits, blue alone beyond the pixel", 16, 0x7C00, 0x03E0, 0x001F0000},
        {"16 bits, red alone beyond the pixel", 16, 0x001F0000, 0x03E0, 0x001F},
        {"8 bits, overlapping masks", 8, 0xFF0000, 0xFF0000, 0x0000FF},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = BitFieldDib(c, 0, 0, 0);
        w.Fill(1024); // room for an 8-bit colour table
        try {
            LoadDib(w.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), "PixelFormat in invalid");
        }
    }
}

TEST(Dib, SixteenBitsWithoutMasksAre555AndChannelsWidenByRepetition)
{
    auto w = DibHeader({.Width = 2, .Height = 1, .BitCount = 16});
    // Red 31, green 16 and blue 1; the second pixel has the unused top bit clear and the others
    // set.
    w.U16((0x1F << 10) | (0x10 << 5) | 0x01).U16(0x7FFF);
    TDIB dib = LoadDib(w.Bytes);
    EXPECT_EQ(dib.Layout(), (TChannelLayout{5, 5, 5}));
    // 16 -> 0x84, 1 -> 0x08: the top bits repeat into the low ones.
    EXPECT_EQ(AllRGB(dib), (std::vector<std::uint32_t>{0xFF8408, 0xFFFFFF}));
}

TEST(Dib, ThirtyTwoBitsReadRedFromTheHighByte)
{
    auto w = DibHeader({.Width = 1, .Height = 1, .BitCount = 32});
    w.U32(0xAB123456);
    EXPECT_EQ(AllRGB(LoadDib(w.Bytes))[0], 0x123456u);
}

TEST(Dib, ColourTableAboveEightBitsIsReadAndDropped)
{
    // Tables longer than 256 entries are dropped whole as well: the pixels follow the last.
    for (std::uint32_t entries : {16u, 300u}) {
        SCOPED_TRACE(entries);
        auto w = DibHeader({.Width = 1, .Height = 1, .BitCount = 24, .ColorsUsed = entries});
        // The filler differs from the pixel, so reading the pixel from inside the table would give
        // 0xEEEEEE.
        w.Fill(entries * 4, 0xEE);
        w.Raw(Bytes({1, 2, 3, 0}));
        TDIB dib = LoadDib(w.Bytes);
        EXPECT_TRUE(dib.ColorTable().empty());
        EXPECT_EQ(AllRGB(dib)[0], 0x030201u);
    }
}

TEST(Dib, ColourTableLongerThan256EntriesKeepsTheFirst256AndIsPassedOver)
{
    // 300 entries: the first 256 give red i, the rest are 0xEE throughout; pixels follow them.
    auto eight = DibHeader({.Width = 2, .Height = 1, .BitCount = 8, .ColorsUsed = 300});
    for (int i = 0; i < 256; ++i)
        Quad(eight, static_cast<std::uint8_t>(i), 0, 0);
    // 44 = 300 - 256. If these entries were taken for pixels, both would show index 0xEE.
    eight.Fill(44 * 4, 0xEE);
    eight.Raw(Bytes({7, 255, 0, 0}));
    TDIB dib = LoadDib(eight.Bytes);
    EXPECT_EQ(dib.ColorTable().size(), 256u);
    EXPECT_EQ(dib.ColorTable()[255], (TRGBQuad{0, 0, 255, 0}));
    EXPECT_EQ(AllRGB(dib), (std::vector<std::uint32_t>{0x070000, 0xFF0000}));
}

TEST(Dib, ColourTableLongerThanTheBlockIsAShortRead)
{
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::uint32_t colorsUsed;
        std::size_t bytesAfterHeader;
    };
    // Each block would be enough for 256 entries and the pixels.
    const std::vector<Case> cases = {
        {"8 bits, 300 entries announced, one byte missing", 8, 300, 300 * 4 - 1},
        {"8 bits, 4 billion entries announced", 8, 0xFFFFFFFF, 256 * 4 + 4},
        {"24 bits, a billion entries announced", 24, 0x40000000, 256 * 4 + 4},
    };
    // The first case falls one byte short of its table, 1199 of 1200. In the last, 0x40000000
    // entries of 4 bytes make 2^32 bytes, which is 0 in 32 bits: with a wrapped size it would find
    // its pixel and load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = DibHeader({.BitCount = c.bits, .ColorsUsed = c.colorsUsed});
        w.Fill(c.bytesAfterHeader);
        // Two rows of 2 x 3 bytes, each padded to 8, take the 16 bytes. The failed load below must
        // leave this picture alone.
        TDIB dib = LoadDib(DibHeader({.Width = 2, .Height = 2}).Fill(16, 9).Bytes);
        try {
            dib.LoadFromBytes(w.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        }
        EXPECT_EQ(dib.Width(), 2); // the picture read before stays
    }
}

TEST(Dib, Os2CoreHeaderReadsThreeByteEntries)
{
    // This header has no field for the number of colours, so the table is the full 256 entries of
    // three bytes, 768 in all.
    auto w = Os2Header(2, 1, 8);
    for (int i = 0; i < 256; ++i)
        w.U8(static_cast<std::uint8_t>(i)).U8(0x11).U8(0x22); // blue, green, red
    w.Raw(Bytes({7, 255, 0, 0}));
    ASSERT_EQ(w.Bytes.size(), 12u + 768 + 4);
    TDIB dib = LoadDib(w.Bytes);
    EXPECT_EQ(dib.ColorTable()[7], (TRGBQuad{7, 0x11, 0x22, 0}));
    EXPECT_EQ(AllRGB(dib), (std::vector<std::uint32_t>{0x221107, 0x2211FF}));
}

TEST(Dib, OneAndFourBitPixelsIndexTheTable)
{
    auto one = DibHeader({.Width = 10, .Height = 1, .BitCount = 1});
    Quad(one, 0, 0, 0);
    Quad(one, 255, 255, 255);
    // The highest bit is the leftmost pixel. Ten pixels need two bytes, and two more pad the row;
    // the tenth is the second bit of the second byte.
    one.Raw(Bytes({0b10100000, 0b01000000, 0, 0}));
    EXPECT_EQ(AllRGB(LoadDib(one.Bytes)),
              (std::vector<std::uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFFFF}));

    auto four = DibHeader({.Width = 3, .Height = 1, .BitCount = 4});
    for (int i = 0; i < 16; ++i)
        Quad(four, static_cast<std::uint8_t>(i * 16), 0, 0);
    // The high nibble comes first: 0x1F is indexes 1 and 15, and the 2 of 0x20 is the third pixel.
    four.Raw(Bytes({0x1F, 0x20, 0, 0}));
    EXPECT_EQ(AllRGB(LoadDib(four.Bytes)),
              (std::vector<std::uint32_t>{0x100000, 0xF00000, 0x200000}));
}

TEST(Dib, IndexesBeyondTheStoredEntriesAreBlack)
{
    // Two entries are stored, but the loaded table has 256, so index 250 finds a black entry
    // instead of running past the end.
    auto w = DibHeader({.Width = 2, .Height = 1, .BitCount = 8, .ColorsUsed = 2});
    Quad(w, 1, 2, 3);
    Quad(w, 4, 5, 6);
    w.Raw(Bytes({1, 250, 0, 0}));
    TDIB dib = LoadDib(w.Bytes);
    EXPECT_EQ(dib.ColorTable().size(), 256u);
    EXPECT_EQ(AllRGB(dib), (std::vector<std::uint32_t>{0x040506, 0}));
}

TEST(Dib, EmptyDataGivesAnEmptyPicture)
{
    TDIB dib = LoadDib({});
    EXPECT_TRUE(dib.Empty());
    EXPECT_EQ(dib.Width(), 0);
}

TEST(Dib, ZeroWidthWithAHugeHeightIsAnEmptyPicture)
{
    // With no width there are no pixel bytes to store, so the header alone is enough and the
    // height is kept. -INT32_MAX is the lowest value whose sign can be turned in 32 bits.
    for (int height : {INT32_MAX, -INT32_MAX}) {
        TDIB dib = LoadDib(DibHeader({.Width = 0, .Height = height, .BitCount = 24}).Bytes);
        EXPECT_TRUE(dib.Empty());
        EXPECT_EQ(dib.Height(), INT32_MAX);
        EXPECT_TRUE(dib.Pixels().empty());
    }
}

TEST(Dib, ReadRGBOutsideThePictureGivesZero)
{
    auto w = DibHeader({.Width = 1, .Height = 1});
    w.Raw(Bytes({1, 2, 3, 0}));
    TDIB dib = LoadDib(w.Bytes);
    // The preset value differs from the expected ones, so places that ReadRGB leaves unwritten
    // would show.
    std::vector<std::uint32_t> out(9, 0xDEAD);
    // The 3 x 3 area has the picture's one pixel at its centre, output index 4.
    dib.ReadRGB(-1, -1, 3, 3, out.data());
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 0, 0, 0, 0x030201, 0, 0, 0, 0}));
    // x + width would overflow an int here, so the bounds have to be tested without forming that
    // sum in 32 bits.
    dib.ReadRGB(INT32_MAX, INT32_MIN, 1, 1, out.data());
    EXPECT_EQ(out[0], 0u);
}

// Run-length data: 8-bit table index i maps to red i, so ReadRGB shows the indices.
namespace {
// Compression is 1 for 8 bits and 2 for 4 bits, with a full table of 256 or 16 entries. A negative
// height passes through and means top-down rows.
TByteWriter RleHeader(int width, int height, int bits, std::span<const std::uint8_t> data)
{
    auto w = DibHeader({.Width = width,
                        .Height = height,
                        .BitCount = static_cast<std::uint16_t>(bits),
                        .Compression = bits == 8 ? 1u : 2u,
                        .ImageSize = static_cast<std::uint32_t>(data.size())});
    for (int i = 0; i < (1 << bits); ++i)
        Quad(w, static_cast<std::uint8_t>(i), 0, 0);
    w.Raw(data);
    return w;
}

// Reading the pixels expands the data, so Compressed is false for dib after this call, even though
// it is const.
std::vector<int> Indices(const TDIB& dib)
{
    std::vector<int> out;
    for (std::uint32_t v : AllRGB(dib))
        out.push_back(static_cast<int>(v >> 16));
    return out;
}
} // namespace

TEST(DibRle, Rle8RunsLiteralsLineEndsAndDeltaExpandOnFirstUse)
{
    // Bottom line: run of 2 x 5, literal 7 8 9 (padded to even), end of line. Then a delta of
    // (1, 1) skips the middle line, run of 1 x 3 on the top line, end of bitmap.
    const auto data = Bytes({2, 5, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1});
    // After the end of line the position is column 0 of the middle line; the delta moves it to
    // column 1 of the top line, where index 3 appears.
    TDIB dib = LoadDib(RleHeader(5, 3, 8, data).Bytes);
    EXPECT_TRUE(dib.Compressed());
    EXPECT_EQ(Indices(dib),
              (std::vector<int>{0, 3, 0, 0, 0, /**/ 0, 0, 0, 0, 0, /**/ 5, 5, 7, 8, 9}));
    EXPECT_FALSE(dib.Compressed());
}

TEST(DibRle, Rle4RunsAlternateNibblesAndLiteralsPadToWords)
{
    // Run of 5 alternating 1 and 2, end of line; literal of 3 nibbles (2 bytes, no pad), end.
    const auto data = Bytes({5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1});
    TDIB dib = LoadDib(RleHeader(5, 2, 4, data).Bytes);
    EXPECT_EQ(Indices(dib), (std::vector<int>{3, 4, 5, 0, 0, /**/ 1, 2, 1, 2, 1}));
}

TEST(DibRle, TopDownRunLengthDataStartsAtTheTopRow)
{
    // Pixel 9, end of line, pixel 4: the sign of the height alone decides which of them is on top.
    const auto data = Bytes({1, 9, 0, 0, 1, 4, 0, 1});
    EXPECT_EQ(Indices(LoadDib(RleHeader(1, -2, 8, data).Bytes)), (std::vector<int>{9, 4}));
    EXPECT_EQ(Indices(LoadDib(RleHeader(1, 2, 8, data).Bytes)), (std::vector<int>{4, 9}));
}

TEST(DibRle, CopiesKeepTheirOwnExpansion)
{
    const auto data = Bytes({2, 6, 0, 1});
    TDIB a = LoadDib(RleHeader(2, 1, 8, data).Bytes);
    // Copied before the first read, so both hold compressed data; reading a must leave b as it
    // was.
    TDIB b = a;
    EXPECT_EQ(Indices(a), (std::vector<int>{6, 6}));
    EXPECT_TRUE(b.Compressed());
    EXPECT_EQ(Indices(b), (std::vector<int>{6, 6}));
}

TEST(DibRle, DamagedRunLengthDataGivesAWellDefinedPicture)
{
    struct Case {
        const char* name;
        int width, height, bits;
        std::vector<std::uint8_t> data;
        std::vector<int> expected;
    };
    // Expected indices are listed top line first, while the data starts at the bottom line. In the
    // first case the run of 255 fills the bottom three pixels with 4 and stops there, without
    // spilling into the next line, which then gets its single 2.
    const std::vector<Case> cases = {
        {"run past the row end is clipped",
         3,
         2,
         8,
         Bytes({255, 4, 0, 0, 1, 2, 0, 1}),
         {2, 0, 0, 4, 4, 4}},
        {"literal past the row end is clipped", 2, 1, 8, Bytes({0, 4, 1, 2, 3, 4}), {1, 2}},
        {"delta beyond the picture ends it",
         2,
         2,
         8,
         Bytes({1, 1, 0, 2, 255, 255, 1, 9}),
         {0, 0, 1, 0}},
        {"delta past the right edge drops the rest of the line",
         2,
         2,
         8,
         Bytes({0, 2, 200, 0, 1, 9, 0, 0, 1, 7}),
         {7, 0, 0, 0}},
        {"line ends past the last line stop", 1, 1, 8, Bytes({0, 0, 0, 0, 0, 0, 1, 5}), {0}},
        {"data ending inside a literal keeps what arrived",
         4,
         1,
         8,
         Bytes({0, 4, 3, 6}),
         {3, 6, 0, 0}},
        // The delta's last byte would be the one past the block: the sanitizer build sees a read.
        {"data ending inside a delta stops", 2, 1, 8, Bytes({1, 3, 0, 2, 1}), {3, 0}},
        {"no end of bitmap leaves the rest at index 0", 2, 2, 8, Bytes({2, 1}), {0, 0, 1, 1}},
        {"a lone odd byte is ignored", 1, 1, 8, Bytes({1}), {0}},
        {"4-bit run past the row end is clipped", 3, 1, 4, Bytes({200, 0xAB}), {10, 11, 10}},
        {"4-bit literal past the data keeps what arrived",
         4,
         1,
         4,
         Bytes({0, 8, 0x12}),
         {1, 2, 0, 0}},
    };
    // A delta of (200, 0) only loses the 9 that follows, and the next line still gets its 7; a
    // delta of (255, 255) leaves the lines altogether, so nothing after it is drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDIB dib = LoadDib(RleHeader(c.width, c.height, c.bits, c.data).Bytes);
        EXPECT_EQ(Indices(dib), c.expected);
    }
}

TEST(DibRle, HugePictureFromTinyDataExpandsWithinItsOwnSize)
{
    // A 4096 x 4096 picture described by one end-of-bitmap: bounded memory, all index 0.
    TDIB dib = LoadDib(RleHeader(4096, 4096, 8, Bytes({0, 1})).Bytes);
    // One byte per 8-bit pixel; 4096 is a multiple of 4, so the rows have no padding.
    EXPECT_EQ(dib.Pixels().size(), 4096u * 4096u);
    std::uint32_t corner = 1;
    dib.ReadRGB(4095, 4095, 1, 1, &corner);
    EXPECT_EQ(corner, 0u);
}
