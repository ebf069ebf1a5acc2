/*
 * Drives an Opus and a VP9 encoder through their factories and checks what a muxer would read:
 * codec ids, the Opus header and packet order. Input of the wrong size must throw.
 */
#include "platform/codecs/ClipCodecs.h"

#include <gtest/gtest.h>
#include <stdexcept>

// The codecs behind the clip, on the real libraries: what the container needs of them.
TEST(ClipCodecs, OpusTakesTwentyMillisecondsAndNamesItsDelay)
{
    const auto opus = CreateOpusEncoder(64'000);
    EXPECT_STREQ(opus->CodecId(), "A_OPUS");
    EXPECT_EQ(opus->Rate(), 48000);
    // 960 samples per channel at 48000 Hz last 20 ms.
    EXPECT_EQ(opus->FrameSamples(), 960);
    EXPECT_GT(opus->Delay(), 0);
    const std::vector<std::uint8_t> head = opus->CodecPrivate();
    ASSERT_EQ(head.size(), 19u);
    EXPECT_EQ(std::string(head.begin(), head.begin() + 8), "OpusHead");
    EXPECT_EQ(head[8], 1);                              // version
    EXPECT_EQ(head[9], 2);                              // channels
    // Multi-byte header fields are little-endian, so the low byte comes first.
    EXPECT_EQ(head[10] | head[11] << 8, opus->Delay()); // pre-skip
    EXPECT_EQ(head[12] | head[13] << 8 | head[14] << 16, 48000);
    // One whole frame: 960 samples for each of two interleaved channels. i / 2 gives both channels
    // the same value, and 48 samples a period make a 1 kHz square wave.
    std::vector<std::int16_t> tone(1920);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>((i / 2) % 48 < 24 ? 8000 : -8000);
    EXPECT_FALSE(opus->Encode(tone).empty());
    EXPECT_THROW(opus->Encode(std::span(tone).first(100)), std::runtime_error);
}

TEST(ClipCodecs, Vp9StartsWithAKeyFrameAndGivesEveryFrameBack)
{
    const auto vp9 = CreateVp9Encoder({64, 48, 50, 200'000, 1});
    EXPECT_STREQ(vp9->CodecId(), "V_VP9");
    // Chroma planes are halved both ways, 32 x 24 for 64 x 48; 128 is neutral, without colour.
    std::vector<std::uint8_t> y(64 * 48), u(32 * 24, 128), v(32 * 24, 128);
    std::vector<TEncodedPacket> packets;
    for (int frame = 0; frame < 5; ++frame) {
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<std::uint8_t>(16 + (i + frame * 3) % 200);
        vp9->Encode({64, 48, y, u, v}, packets);
    }
    // Packets are counted only after Finish, since an encoder may hold frames back until flushed.
    vp9->Finish(packets);
    ASSERT_EQ(packets.size(), 5u);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(packets[frame].Frame, frame);
        EXPECT_EQ(packets[frame].Key, frame == 0);
        EXPECT_FALSE(packets[frame].Bytes.empty());
    }
    EXPECT_THROW(vp9->Encode({32, 48, y, u, v}, packets), std::runtime_error);
    EXPECT_THROW(CreateVp9Encoder({63, 48, 50, 200'000, 1}), std::runtime_error);
}
