/*
 * Muxes small lists of blocks with MuxWebm and reads the bytes back through the EBML reader.
 * Tracks, Video and Audio build valid input that a test can then vary, while Text and ReadBlock
 * decode what the generic reader leaves as raw bodies. The tests go from the header and track
 * entries to clusters and cues, then to the limits of size and time fields, and end with input
 * that must throw. Elements are looked up by their Matroska ids.
 */
#include "EbmlReader.h"
#include "clip/WebmMuxer.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
using TBytes = std::vector<std::uint8_t>;

TWebmTracks Tracks()
{
    TWebmTracks t;
    t.VideoCodec = "V_VP9";
    t.Width = 1280;
    t.Height = 960;
    t.AudioCodec = "A_OPUS";
    // 312 frames at 48 kHz, in nanoseconds.
    t.AudioDelayNs = 6'500'000;
    t.AudioPrivate = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};
    return t;
}

TWebmBlock Video(std::int64_t ms, bool key, std::size_t size = 3)
{
    // The data repeats the low byte of the time, so a block read back shows which one it was: time
    // 20 gives bytes of 20.
    return {TWebmBlock::TTrack::Video, ms, key, 0, TBytes(size, static_cast<std::uint8_t>(ms))};
}

TWebmBlock Audio(std::int64_t ms, std::int64_t discard = 0)
{
    return {TWebmBlock::TTrack::Audio, ms, true, discard,
            TBytes{0xA0, static_cast<std::uint8_t>(ms)}};
}

std::string Text(const TBytes& b, const TEbmlElement& e)
{
    return {reinterpret_cast<const char*>(b.data() + e.BodyAt), e.BodySize};
}

// A block's track, time from its cluster, flags and data.
struct TBlockRead {
    int Track;
    int Offset;
    int Flags;
    TBytes Data;
};

// Takes a simple block or the block inside a group, since both start with track, two bytes of
// signed time and one of flags. The data is what remains up to the element's end.
TBlockRead ReadBlock(const TBytes& b, const TEbmlElement& e)
{
    std::size_t at = e.BodyAt;
    int n = 0;
    const int track = static_cast<int>(ReadVint(b, at, n, false));
    const int offset = static_cast<std::int16_t>((b[at] << 8) | b[at + 1]);
    return {track, offset, b[at + 2],
            TBytes(b.begin() + static_cast<long>(at) + 3,
                   b.begin() + static_cast<long>(e.BodyAt + e.BodySize))};
}
} // namespace

TEST(WebmMuxer, HeaderInfoAndTracksSayWhatTheClipIs)
{
    const TBytes file = MuxWebm(Tracks(), std::vector{Video(0, true), Audio(0)}, 20);
    const auto top = ReadElements(file, 0, file.size());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].Id, 0x1A45DFA3u);
    EXPECT_EQ(Text(file, Find(Children(file, top[0]), 0x4282)), "webm");
    EXPECT_EQ(Uint(file, Find(Children(file, top[0]), 0x4287)), 4u); // DiscardPadding needs 4
    ASSERT_EQ(top[1].Id, 0x18538067u);
    // The segment's size is written out and reaches exactly to the end of the file.
    EXPECT_EQ(top[1].BodyAt + top[1].BodySize, file.size());

    const auto segment = Children(file, top[1]);
    const auto info = Children(file, Find(segment, 0x1549A966));
    EXPECT_EQ(Uint(file, Find(info, 0x2AD7B1)), 1'000'000u); // milliseconds
    // The duration is a float element. Uint gathers its bytes into an integer whose bits are taken
    // as a double, which works only while it is written in eight bytes.
    EXPECT_EQ(std::bit_cast<double>(Uint(file, Find(info, 0x4489))), 20.0);

    const auto tracks = Children(file, Find(segment, 0x1654AE6B));
    ASSERT_EQ(tracks.size(), 2u);
    const auto video = Children(file, tracks[0]), audio = Children(file, tracks[1]);
    EXPECT_EQ(Uint(file, Find(video, 0xD7)), 1u);
    EXPECT_EQ(Uint(file, Find(video, 0x83)), 1u);
    EXPECT_EQ(Text(file, Find(video, 0x86)), "V_VP9");
    // Nanoseconds per picture: 20 ms, or 50 pictures a second.
    EXPECT_EQ(Uint(file, Find(video, 0x23E383)), 20'000'000u);
    const auto picture = Children(file, Find(video, 0xE0));
    EXPECT_EQ(Uint(file, Find(picture, 0xB0)), 1280u);
    EXPECT_EQ(Uint(file, Find(picture, 0xBA)), 960u);
    EXPECT_EQ(Uint(file, Find(audio, 0xD7)), 2u);
    EXPECT_EQ(Uint(file, Find(audio, 0x83)), 2u);
    EXPECT_EQ(Text(file, Find(audio, 0x86)), "A_OPUS");
    EXPECT_EQ(Uint(file, Find(audio, 0x56AA)), 6'500'000u);
    EXPECT_EQ(Text(file, Find(audio, 0x63A2)), "OpusHead");
    const auto sound = Children(file, Find(audio, 0xE1));
    EXPECT_EQ(std::bit_cast<double>(Uint(file, Find(sound, 0xB5))), 48000.0);
    EXPECT_EQ(Uint(file, Find(sound, 0x9F)), 2u);
}

TEST(WebmMuxer, ClustersStartAtKeyFramesAndCuesPointAtThem)
{
    // Given out of order: the muxer lays them out by time, video first at the same time.
    std::vector<TWebmBlock> blocks{Audio(20),       Video(20, false), Audio(0),
                                   Video(0, true),  Video(40, true),  Audio(40, 13'500'000),
                                   Video(60, false)};
    const TBytes file = MuxWebm(Tracks(), blocks, 80);
    const auto top = ReadElements(file, 0, file.size());
    const auto segment = Children(file, top[1]);
    std::vector<TEbmlElement> clusters;
    for (const TEbmlElement& e : segment)
        if (e.Id == 0x1F43B675)
            clusters.push_back(e);
    ASSERT_EQ(clusters.size(), 2u);

    const auto first = Children(file, clusters[0]);
    // The cluster's time and four blocks.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(Uint(file, first[0]), 0u); // the cluster's time
    // Track, offset and flags. 0x80 marks a key frame; sound packets carry it throughout, the
    // picture at 20 ms does not.
    const int expected[][3] = {{1, 0, 0x80}, {2, 0, 0x80}, {1, 20, 0x00}, {2, 20, 0x80}};
    for (int i = 0; i < 4; ++i) {
        const TBlockRead block = ReadBlock(file, first[i + 1]);
        EXPECT_EQ(first[i + 1].Id, 0xA3u);
        EXPECT_EQ(block.Track, expected[i][0]) << i;
        EXPECT_EQ(block.Offset, expected[i][1]) << i;
        EXPECT_EQ(block.Flags, expected[i][2]) << i;
    }
    EXPECT_EQ(ReadBlock(file, first[3]).Data, TBytes(3, 20));

    const auto second = Children(file, clusters[1]);
    // The cluster's time, the picture at 40, the sound at 40 in its group, and the picture at 60.
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(Uint(file, second[0]), 40u);
    EXPECT_EQ(ReadBlock(file, second[1]).Track, 1);
    // The last sound packet's padding: a block group with a signed discard (its top bit set
    // in three bytes, so it needs a fourth).
    ASSERT_EQ(second[2].Id, 0xA0u);
    const auto group = Children(file, second[2]);
    EXPECT_EQ(ReadBlock(file, Find(group, 0xA1)).Track, 2);
    EXPECT_EQ(Int(file, Find(group, 0x75A2)), 13'500'000);
    // 60 ms less the cluster's 40.
    EXPECT_EQ(ReadBlock(file, second[3]).Offset, 20);

    const auto cues = Children(file, Find(segment, 0x1C53BB6B));
    ASSERT_EQ(cues.size(), 2u);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const auto point = Children(file, cues[i]);
        // The key frames are at 0 and 40 ms, one cue for each.
        EXPECT_EQ(Uint(file, Find(point, 0xB3)), i * 40);
        const auto positions = Children(file, Find(point, 0xB7));
        EXPECT_EQ(Uint(file, Find(positions, 0xF7)), 1u);
        // Cue positions count from the start of the segment's body, not of the file, so that start
        // is added before comparing with where the cluster's own id begins.
        EXPECT_EQ(top[1].BodyAt + Uint(file, Find(positions, 0xF1)), clusters[i].Start) << i;
    }
}

TEST(WebmMuxer, SizesAtTheEdgesOfEachLengthAndLongGapsGetANewCluster)
{
    // 126 is the largest size in one byte (127 would read as unknown); 16382 in two.
    for (std::size_t size : {122u, 123u, 124u, 16378u, 16379u, 100000u}) {
        const TBytes file = MuxWebm(Tracks(), std::vector{Video(0, true, size)}, 20);
        const auto top = ReadElements(file, 0, file.size());
        const auto segment = Children(file, top[1]);
        // Relies on the cluster being the segment's last element, with the cues ahead of it.
        const auto cluster = Children(file, segment.back());
        EXPECT_EQ(ReadBlock(file, cluster[1]).Data.size(), size);
    }
    // A block's offset has 16 bits: 40 s without a key frame still takes two clusters.
    const TBytes file =
        MuxWebm(Tracks(), std::vector{Video(0, true), Video(40'000, false)}, 40'020);
    const auto segment = Children(file, ReadElements(file, 0, file.size())[1]);
    // The largest offset is 32,767 ms; 40,000 in one cluster would wrap round to -25,536.
    int clusters = 0;
    for (const TEbmlElement& e : segment)
        clusters += e.Id == 0x1F43B675;
    EXPECT_EQ(clusters, 2);
}

// A track without a codec name and a block before time zero both throw. Everything else in each
// call is valid, so nothing but the changed value can be the cause.
TEST(WebmMuxer, RefusesWhatItCannotWrite)
{
    TWebmTracks noCodec = Tracks();
    noCodec.AudioCodec.clear();
    EXPECT_THROW(MuxWebm(noCodec, std::vector{Video(0, true)}, 20), std::invalid_argument);
    EXPECT_THROW(MuxWebm(Tracks(), std::vector{Video(-20, true)}, 20), std::invalid_argument);
}
