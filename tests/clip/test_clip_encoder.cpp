/*
 * Feeds a TClipEncoder made-up pictures and sound, then checks what reached the encoders and what
 * landed in the WebM file. The fakes take the place of real encoders: the video one shrinks a
 * picture to a one-byte packet, the audio one keeps the samples it was handed. The first test
 * walks the finished bytes element by element and turns blocks back into tracks, times and luma to
 * compare with the input. The second finishes a clip before the pictures its plan counts have been
 * added.
 */
#include "EbmlReader.h"
#include "clip/ClipEncoder.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {
// Stand-ins for the codecs that say what they were given: a picture's first luma byte, a sound
// packet's first and last samples.
class TFakeVideo final : public TVideoEncoder {
public:
    const char* CodecId() const override { return "V_FAKE"; }
    void Encode(const TI420Picture& p, std::vector<TEncodedPacket>& out) override
    {
        EXPECT_EQ(p.Width, ClipWidth);
        EXPECT_EQ(p.Height, ClipHeight);
        // Frames 0, 3, 6 and so on are key frames, so the three pictures of the first test hold
        // one, at the start.
        out.push_back({{p.Y[0]}, frames_, frames_ % 3 == 0});
        ++frames_;
    }
    void Finish(std::vector<TEncodedPacket>&) override { finished_ = true; }
    bool finished_ = false;

private:
    std::int64_t frames_ = 0;
};

class TFakeAudio final : public TAudioEncoder {
public:
    const char* CodecId() const override { return "A_FAKE"; }
    int Rate() const override { return 48000; }
    int FrameSamples() const override { return 960; }
    int Delay() const override { return 312; }
    std::vector<std::uint8_t> CodecPrivate() const override { return {'p'}; }
    std::vector<std::uint8_t> Encode(std::span<const std::int16_t> s) override
    {
        // Samples are interleaved stereo: 960 frames of two channels make 1920. The last packet
        // has to be filled up to that as well.
        EXPECT_EQ(s.size(), 1920u);
        Packets.emplace_back(s.begin(), s.end());
        return {static_cast<std::uint8_t>(s.front()), static_cast<std::uint8_t>(s.back())};
    }
    std::vector<std::vector<std::int16_t>> Packets;
};

struct TGrey {
    std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(640 * 480);
    TPixelView View(std::uint8_t level)
    {
        // The factor puts the level in all three channels: 20 gives 0x141414. The view points into
        // Pixels, so a later call repaints what earlier views show.
        std::fill(Pixels.begin(), Pixels.end(), level * 0x010101u);
        return {reinterpret_cast<std::uint8_t*>(Pixels.data()),
                640 * 4,
                640,
                480,
                TPixelFormat::Rgb888(),
                0};
    }
};
} // namespace

TEST(ClipEncoder, PicturesAndSoundBecomeBlocksInStepWithThePaddingMarked)
{
    const TClipPlan plan =
        PlanClip(10, {}, {}); // ticks 1 to 10: 3 frames, 60 ms, 2880 sound frames
    ASSERT_EQ(plan.Frames, 3);
    TFakeVideo video;
    TFakeAudio audio;
    TClipEncoder clip(plan, video, audio);
    TGrey grey;
    std::vector<std::int16_t> sound(2 * 240);
    for (int tick = 1; tick <= 10; ++tick) {
        if ((tick - 1) % 4 == 0)
            clip.AddPicture(grey.View(static_cast<std::uint8_t>(tick * 20)));
        // Samples run from tick * 1000 to tick * 1000 + 479, so a value tells its tick and its
        // place there; the largest, 10479, still fits 16 bits.
        std::iota(sound.begin(), sound.end(), static_cast<std::int16_t>(tick * 1000));
        clip.AddSound(sound);
    }
    // Sound to the last picture's end is the clip's; past it, not.
    clip.AddSound(std::vector<std::int16_t>(4000, 7));
    // The plan's three pictures are in, so a fourth is refused.
    EXPECT_THROW(clip.AddPicture(grey.View(0)), std::logic_error);
    const std::vector<std::uint8_t> file = clip.Finish();
    EXPECT_TRUE(video.finished_);

    // Ten ticks of sound (2400 frames), 480 of the sevens to the third picture's end (2880),
    // silence for the delay (3192): four packets, the last with 648 frames of padding.
    ASSERT_EQ(audio.Packets.size(), 4u);
    EXPECT_EQ(audio.Packets[0][0], 1000);
    EXPECT_EQ(audio.Packets[1][0], 5000); // tick 5's first frame
    EXPECT_EQ(audio.Packets[2][2 * 480 - 1], 10000 + 479);
    EXPECT_EQ(audio.Packets[2][2 * 480], 7);
    EXPECT_EQ(audio.Packets[2][2 * 960 - 1], 7);
    EXPECT_EQ(audio.Packets[3], std::vector<std::int16_t>(1920, 0));

    const auto top = ReadElements(file, 0, file.size());
    const auto segment = Children(file, top[1]);
    const auto tracks = Children(file, Find(segment, 0x1654AE6B));
    EXPECT_EQ(Uint(file, Find(Children(file, tracks[1]), 0x56AA)), 6'500'000u); // 312 frames
    std::vector<std::pair<int, std::int64_t>> blocks;                           // track, time
    std::int64_t discard = 0;
    std::vector<int> luma; // each picture's, through the fake's packet
    for (const TEbmlElement& cluster : segment) {
        if (cluster.Id != 0x1F43B675)
            continue;
        const auto children = Children(file, cluster);
        // A cluster's first child is its time; the blocks after it store signed 16-bit offsets
        // from that.
        const std::int64_t base = static_cast<std::int64_t>(Uint(file, children[0]));
        for (std::size_t i = 1; i < children.size(); ++i) {
            TEbmlElement block = children[i];
            // Discard padding (0x75A2) sits in a block group beside the block itself (0xA1), whose
            // header has the same layout as a simple block's, so both are read alike below.
            if (block.Id == 0xA0) {
                const auto group = Children(file, block);
                discard = Int(file, Find(group, 0x75A2));
                block = Find(group, 0xA1);
            }
            // ReadVint moves this past the track number, which leaves two big-endian time bytes,
            // one of flags, and the data from at + 3.
            std::size_t at = block.BodyAt;
            int n = 0;
            const int track = static_cast<int>(ReadVint(file, at, n, false));
            blocks.emplace_back(track,
                                base + static_cast<std::int16_t>((file[at] << 8) | file[at + 1]));
            if (track == 1)
                luma.push_back(file[at + 3]);
        }
    }
    // Sound has one block more than the pictures: the packet at 60 ms carries the encoder's delay.
    const std::vector<std::pair<int, std::int64_t>> expected{{1, 0},  {2, 0},  {1, 20}, {2, 20},
                                                             {1, 40}, {2, 40}, {2, 60}};
    EXPECT_EQ(blocks, expected);
    // Grey 20, 100 and 180 (ticks 1, 5, 9) in studio range.
    EXPECT_EQ(luma, (std::vector<int>{33, 102, 171}));
    // 4 * 960 - 3192 = 648 frames, 13.5 ms, stored as 13,500,000 ns.
    EXPECT_EQ(discard, 648 * 1'000'000'000LL / 48000);
}

TEST(ClipEncoder, AClipMissingPicturesIsNoClip)
{
    TFakeVideo video;
    TFakeAudio audio;
    TClipEncoder clip(PlanClip(10, {}, {}), video, audio);
    TGrey grey;
    clip.AddPicture(grey.View(0));
    EXPECT_THROW(clip.Finish(), std::logic_error);
}
