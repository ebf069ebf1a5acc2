#include "platform/headless/MixedSoundOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {
constexpr int Rate = 48000;

struct Rig {
    std::shared_ptr<TMixedSoundOutput> Output = std::make_shared<TMixedSoundOutput>(Rate);
    std::unique_ptr<TSampleBuffers> Buffers = Output->MakeSampleBuffers();
    std::unique_ptr<TVoicePair> Voices = Output->MakeVoicePair();

    // Left buffer: left channel 0, 1000, 2000, ...; right channel its negative; the right buffer
    // the same times two. Played at `rate`.
    Rig(int frames, int rate)
    {
        std::vector<std::int16_t> left, right;
        for (int i = 0; i < frames; ++i) {
            left.insert(left.end(), {static_cast<std::int16_t>(1000 * i),
                                     static_cast<std::int16_t>(-1000 * i)});
            right.insert(right.end(), {static_cast<std::int16_t>(2000 * i),
                                       static_cast<std::int16_t>(-2000 * i)});
        }
        EXPECT_TRUE(Buffers->Fill(TSampleBuffers::TSide::Left, left, rate));
        EXPECT_TRUE(Buffers->Fill(TSampleBuffers::TSide::Right, right, rate));
        Voices->Attach(*Buffers);
    }
    // The next frames' left channel, in units of 1000/32768.
    std::vector<float> Left(int frames)
    {
        std::vector<float> mix(static_cast<std::size_t>(frames) * 2, 0.0f);
        Output->Render(mix.data(), frames);
        std::vector<float> left;
        for (int i = 0; i < frames; ++i)
            left.push_back(mix[static_cast<std::size_t>(i) * 2] * 32.768f);
        return left;
    }
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& wanted)
{
    ASSERT_EQ(got.size(), wanted.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], wanted[i], 1e-3) << "frame " << i;
}
} // namespace

// Each voice's buffer goes to the speakers at that voice's gain, resampled linearly at its pitch;
// a voice that is not looping stops at its end and reads offset 0, as the loopback's do.
TEST(MixedSoundOutput, VoicesMixAtTheirGainsAndPitch)
{
    struct Case {
        const char* What;
        int BufferRate;
        float Pitch, LeftGain, RightGain;
        std::vector<float> Wanted; // the first 6 frames' left channel
    } cases[] = {
        {"at the output's rate", Rate, 1.0f, 1.0f, 0.0f, {0, 1, 2, 3, 0, 0}},
        {"both voices, each at its gain", Rate, 1.0f, 0.5f, 0.25f, {0, 1, 2, 3, 0, 0}},
        {"pitch 2", Rate, 2.0f, 1.0f, 0.0f, {0, 2, 0, 0, 0, 0}},
        {"a buffer at half the rate", Rate / 2, 1.0f, 1.0f, 0.0f, {0, 0.5f, 1, 1.5f, 2, 2.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Rig rig(4, c.BufferRate);
        rig.Voices->SetPitch(c.Pitch);
        rig.Voices->SetGains(c.LeftGain, c.RightGain);
        rig.Voices->Play();
        std::vector<float> wanted = c.Wanted;
        for (float& w : wanted)
            w *= c.LeftGain + 2 * c.RightGain;
        ExpectNear(rig.Left(6), wanted);
    }
    Rig rig(4, Rate);
    rig.Voices->Play();
    rig.Left(8);
    EXPECT_EQ(rig.Voices->State(), TVoiceState::Stopped);
    EXPECT_EQ(rig.Voices->Offset(), 0);
}

// A loop wraps to its start; a pause holds the place, Play goes on from it; a stopped voice
// starts again from its beginning, or from an offset set meanwhile; Rewind and Detach silence it.
TEST(MixedSoundOutput, LoopPauseAndRestart)
{
    Rig rig(3, Rate);
    rig.Voices->SetGains(1.0f, 0.0f);
    rig.Voices->SetLooping(true);
    rig.Voices->Play();
    ExpectNear(rig.Left(7), {0, 1, 2, 0, 1, 2, 0});
    rig.Voices->Pause();
    EXPECT_EQ(rig.Voices->State(), TVoiceState::Paused);
    EXPECT_EQ(rig.Voices->Offset(), 1);
    ExpectNear(rig.Left(2), {0, 0});
    rig.Voices->Play();
    ExpectNear(rig.Left(2), {1, 2});

    rig.Voices->SetLooping(false);
    rig.Left(4);
    EXPECT_EQ(rig.Voices->State(), TVoiceState::Stopped);
    rig.Voices->Play();
    ExpectNear(rig.Left(2), {0, 1});
    rig.Left(4);
    rig.Voices->SetOffset(2);
    rig.Voices->Play();
    ExpectNear(rig.Left(2), {2, 0});

    rig.Voices->Play();
    rig.Voices->Rewind();
    EXPECT_EQ(rig.Voices->State(), TVoiceState::Initial);
    ExpectNear(rig.Left(2), {0, 0});
    rig.Voices->Detach();
    rig.Voices->Play();
    EXPECT_EQ(rig.Voices->State(), TVoiceState::Stopped);
    ExpectNear(rig.Left(2), {0, 0});
}

// A disconnected output mixes silence; a voice let go of no longer plays into the mix.
TEST(MixedSoundOutput, DisconnectedOrGoneIsSilent)
{
    Rig rig(4, Rate);
    rig.Voices->Play();
    rig.Output->SimulateDisconnect();
    EXPECT_TRUE(rig.Output->Disconnected());
    ExpectNear(rig.Left(3), {0, 0, 0});

    Rig other(4, Rate);
    other.Voices->Play();
    other.Voices.reset();
    ExpectNear(other.Left(3), {0, 0, 0});
}
