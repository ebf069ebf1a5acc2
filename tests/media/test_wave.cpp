/*
 * Tests how TWave splits a stored RIFF block into format bytes and sample bytes, and how the
 * format bytes are parsed. Blocks are assembled with a byte writer and read through Load, or
 * directly where an error or a reused wave is the subject. The chunk rules are a table of blocks
 * with the expected format size and samples.
 */
#include "BlockFixtures.h"

#include "core/Exception.h"
#include "media/Wave.h"

#include <gtest/gtest.h>

namespace {
TWave Load(std::span<const std::uint8_t> block)
{
    TWave w;
    w.ReadData(block);
    return w;
}
} // namespace

TEST(Wave, StoredLayoutReadsFormatAndSamples)
{
    // Two channels of 16 bits make 4 bytes per frame, and 8000 frames per second give the 32000
    // bytes checked below.
    const TWaveFormat f = PcmFormat(2, 8000, 16);
    auto w = RiffStart();
    // The zero after the eight sample bytes lies outside the data chunk and must not reach
    // SampleData.
    FmtChunk(w, f).Text("data").U32(8).Raw(Bytes({1, 2, 3, 4, 5, 6, 7, 8})).U8(0);
    TWave wave = Load(w.Bytes);
    ASSERT_TRUE(wave.Format().has_value());
    EXPECT_EQ(*wave.Format(), f);
    EXPECT_EQ(wave.Format()->AvgBytesPerSec, 32000u);
    EXPECT_EQ(wave.FormatData.size(), 16u);
    EXPECT_EQ(wave.SampleData, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Wave, ChunkListRules)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        std::size_t formatSize;
        std::vector<std::uint8_t> samples;
    };
    const TWaveFormat f = PcmFormat(1, 10000, 8);
    auto chunks = [&](auto build) {
        auto w = RiffStart();
        build(w);
        return w.Bytes;
    };
    // Chunks follow one another without padding: after LIST with its odd size of 3, the next chunk
    // starts at once. The last fmt and the last data win. A size reaching past the block ends the
    // list quietly for an unknown chunk, while for fmt and data it raises EReadError.
    const std::vector<Case> cases = {
        {"a single byte 65 reads as an empty chunk and ends the list",
         chunks([&](TByteWriter& w) { FmtChunk(w, f).Text("data").U32(2).U8(7).U8(8).U8(65); }), 16,
         Bytes({7, 8})},
        {"an unknown chunk between fmt and data is skipped by its size",
         chunks([&](TByteWriter& w) {
             FmtChunk(w, f).Text("LIST").U32(3).Fill(3, 'x').Text("data").U32(1).U8(9);
         }),
         16, Bytes({9})},
        {"a later fmt and a later data replace the earlier ones", chunks([&](TByteWriter& w) {
             FmtChunk(w, f).Text("data").U32(1).U8(1);
             w.Text("fmt ").U32(4).U32(0xFFFF).Text("data").U32(2).U8(2).U8(3);
         }),
         4, Bytes({2, 3})},
        {"no data chunk gives no samples", chunks([&](TByteWriter& w) { FmtChunk(w, f); }), 16, {}},
        {"no fmt chunk gives an empty format block",
         chunks([&](TByteWriter& w) { w.Text("data").U32(1).U8(4); }), 0, Bytes({4})},
        {"a header cut short reads its missing bytes as 0",
         chunks([&](TByteWriter& w) { FmtChunk(w, f).Text("data").U16(0); }),
         16,
         {}},
        {"an unknown chunk reaching past the block ends the list", chunks([&](TByteWriter& w) {
             w.Text("data").U32(1).U8(5).Text("junk").U32(0xFFFFFFFF).Fill(4);
         }),
         0, Bytes({5})},
        {"only the header", chunks([](TByteWriter&) {}), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWave wave = Load(c.block);
        EXPECT_EQ(wave.FormatData.size(), c.formatSize);
        EXPECT_EQ(wave.SampleData, c.samples);
    }
}

TEST(Wave, EmptyBlockGivesAnEmptyWave)
{
    TWave wave;
    // Old samples are put in first to show that reading an empty block clears them and is not an
    // error.
    wave.SampleData = Bytes({1});
    wave.ReadData({});
    EXPECT_TRUE(wave.Empty());
    EXPECT_FALSE(wave.Format().has_value());
}

TEST(Wave, FailedReadLeavesTheWaveEmpty)
{
    auto good = RiffStart();
    FmtChunk(good, PcmFormat(1, 8000, 8)).Text("data").U32(1).U8(1);
    TWave wave = Load(good.Bytes);
    auto bad = RiffStart();
    // The chunk claims 100 bytes and has one. Unlike TPicture, which keeps its old picture, the
    // wave loses its earlier contents when a read fails.
    FmtChunk(bad, PcmFormat(1, 8000, 8)).Text("data").U32(100).U8(1);
    EXPECT_THROW(wave.ReadData(bad.Bytes), EReadError);
    EXPECT_TRUE(wave.Empty());
}

TEST(Wave, FormatParseNeedsSixteenBytes)
{
    EXPECT_FALSE(ParseWaveFormat(Bytes({1, 0, 1, 0})).has_value());
    auto w = TByteWriter();
    // These are 18 bytes; the last two are ignored. Two channels of 16 bits make a 4-byte frame,
    // and 44100 x 4 is 176400.
    w.U16(1).U16(2).U32(44100).U32(176400).U16(4).U16(16).U16(0);
    EXPECT_EQ(ParseWaveFormat(w.Bytes), (TWaveFormat{1, 2, 44100, 176400, 4, 16}));
}
