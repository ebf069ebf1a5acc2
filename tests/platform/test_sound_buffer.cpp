/*
 * Plays short in-memory waves through a loopback output and checks the rendered frames, along with
 * the playing state, positions and recorded errors. A test opens a device in a rig, loads a wave
 * into a buffer on it, starts the buffer and renders. Time moves on by rendering, so the number of
 * frames asked for decides where a buffer stands at the next check. Misuse shows up in two ways: a
 * buffer with no wave in it throws, while a refused value or a lost output is kept in LastError
 * and the call returns.
 */
#include "SoundTestSupport.h"

#include "core/Exception.h"
#include "platform/DXSound.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/SoundBackend.h"
#include "platform/openal/OpenAlSoundBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace soundtest;

namespace {
// A loopback device, open, with nothing rendered yet. Members go in reverse: buffers a test makes
// must be locals of the test, which go before the rig.
struct Rig {
    // Stands before Sound because Sound's initializer takes the raw pointer from it, and because
    // it must still exist while Sound is destroyed.
    std::unique_ptr<TSoundBackend> Backend = CreateLoopbackSoundBackend();
    TDXSound Sound{nullptr, Backend.get()};
    Rig() { Sound.Initialize(); }
    TRendered Render(int frames) { return soundtest::Render(*Backend, frames); }
};

// The buffer comes back loaded but not started, so a test can set position, pan or volume first. A
// refused wave throws out of here and fails the test.
std::unique_ptr<TDirectSoundBuffer> Made(Rig& rig, const Bytes& format, const Bytes& samples)
{
    auto b = std::make_unique<TDirectSoundBuffer>(rig.Sound);
    b->LoadFromWave(format, samples);
    return b;
}

// Gives the message of a buffer error as a string, so that a missing exception shows as a plain
// text mismatch. Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDirectSoundBufferError& e) {
        return e.what();
    }
    return "(no error)";
}
} // namespace

TEST(SoundBuffer, SamplesComeOutAsStoredOnBothSides)
{
    // 44100 Hz waves pass the mixer sample for sample; mono at the centre is full on both sides.
    struct Case {
        const char* Label;
        Bytes Format, Samples;
        int FirstL, FirstR, SecondL, SecondR;
    };
    // 8-bit samples are unsigned with silence at 128, and come out as (byte - 128) * 256: 138
    // gives 2560, 0 gives -32768, 255 gives 32512 and 129 gives 256.
    const Case cases[] = {
        {"16-bit stereo", PcmFormat(2, 44100, 16), Pcm16({1000, -2000, 3000, -4000}), 1000, -2000,
         3000, -4000},
        {"16-bit mono", PcmFormat(1, 44100, 16), Pcm16({-7000, 32767}), -7000, -7000, 32767, 32767},
        {"8-bit mono, unsigned", PcmFormat(1, 44100, 8), Bytes{128 + 10, 0}, 2560, 2560, -32768,
         -32768},
        {"8-bit stereo", PcmFormat(2, 44100, 8), Bytes{255, 1, 128, 129}, 32512, -32512, 0, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Rig rig;
        auto b = Made(rig, c.Format, c.Samples);
        b->Play(false);
        // The waves are two frames long, so frame 2 of these four already lies past the end.
        const TRendered out = rig.Render(4);
        EXPECT_EQ(out.L(0), c.FirstL);
        EXPECT_EQ(out.R(0), c.FirstR);
        EXPECT_EQ(out.L(1), c.SecondL);
        EXPECT_EQ(out.R(1), c.SecondR);
        EXPECT_EQ(out.L(2), 0) << "a one-shot play ends after its last sample";
        EXPECT_FALSE(b->Playing());
    }
}

TEST(SoundBuffer, MonoAtTheCentreEqualsAStereoBufferWithTheSameSignalOnBothSides)
{
    Rig rig;
    const auto sine = Sine(2000, 44100, 1000);
    std::vector<std::int16_t> both;
    // Stereo samples are interleaved, left then right, so writing each value twice puts the same
    // signal on both sides.
    for (std::int16_t s : sine) {
        both.push_back(s);
        both.push_back(s);
    }
    auto mono = Made(rig, PcmFormat(1, 44100, 16), Pcm16(sine));
    mono->Play(false);
    // This render uses up the whole mono wave. With fewer frames its rest would be mixed into the
    // stereo render below.
    const TRendered m = rig.Render(2000);
    auto stereo = Made(rig, PcmFormat(2, 44100, 16), Pcm16(both));
    stereo->Play(false);
    const TRendered s = rig.Render(2000);
    EXPECT_EQ(m.Samples, s.Samples);
    // Two silent renders would also be equal, so the result is compared with the source signal
    // too.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(m.L(i), sine[static_cast<std::size_t>(i)]) << "frame " << i;
}

TEST(SoundBuffer, StopKeepsThePositionAndPlayGoesOnFromIt)
{
    Rig rig;
    // Sample i of the ramp has the value i + 1, so a rendered value tells which frame was played:
    // 1001 is frame 1000.
    auto b = Made(rig, PcmFormat(1, 44100, 16), Pcm16(Ramp(5000)));
    b->Play(false);
    rig.Render(1000);
    b->Stop();
    EXPECT_FALSE(b->Playing());
    EXPECT_EQ(b->Position(), 2000) << "bytes: 1000 frames of 2 bytes";
    EXPECT_TRUE(rig.Render(300).Silent());
    b->Play(false);
    const TRendered out = rig.Render(10);
    EXPECT_EQ(out.L(0), 1001) << "frame 1000 comes next";
    // Play on a playing buffer neither restarts nor skips it.
    b->Play(false);
    // The ten frames before this were 1000 to 1009, with values up to 1010. A restart would give 1
    // here.
    EXPECT_EQ(rig.Render(1).L(0), 1011);
    // Position 0 while stopped: the next play starts at the first sample.
    b->Stop();
    b->SetPosition(0);
    EXPECT_EQ(b->Position(), 0);
    b->Play(false);
    EXPECT_EQ(rig.Render(1).L(0), 1);
    // Moving a playing buffer: it goes on playing from there. The mixer fades a voice in over
    // its first mixing period when it starts anywhere but at the first sample.
    b->SetPosition(2 * 4000);
    EXPECT_TRUE(b->Playing());
    const TRendered faded = rig.Render(100);
    // Frame 4000 holds 4001 at full level; a smaller value shows that the fade-in is at work.
    // Exact values are therefore compared after 100 frames, when the fade is over.
    EXPECT_LT(faded.L(0), 4001);
    // Both voices were moved: the right side is on the same sample.
    const TRendered moved = rig.Render(1);
    // 100 frames on from frame 4000 is frame 4100, whose value is 4101.
    EXPECT_EQ(moved.L(0), 4101);
    EXPECT_EQ(moved.R(0), 4101);
    // So they are when a stopped buffer starts from a position given before.
    b->Stop();
    b->SetPosition(2 * 3000);
    b->Play(false);
    rig.Render(100);
    const TRendered started = rig.Render(1);
    EXPECT_EQ(started.L(0), 3101);
    EXPECT_EQ(started.R(0), 3101);
}

TEST(SoundBuffer, AOneShotPlayRunsToItsEndAndALoopWrapsToTheStart)
{
    Rig rig;
    auto b = Made(rig, PcmFormat(1, 44100, 16), Pcm16(Ramp(100)));
    // Positions are byte offsets, so frame 90 of a 16-bit mono wave is 180. Setting it before Play
    // makes the first round just ten frames long.
    b->SetPosition(2 * 90);
    b->Play(true);
    rig.Render(10); // frames 90 to 99, fading in
    TRendered out = rig.Render(10);
    EXPECT_EQ(out.L(0), 1) << "looping starts again at the first sample";
    EXPECT_EQ(out.L(9), 10);
    EXPECT_TRUE(b->Playing());
    // Ten frames of the second round are already rendered; 80 more bring the loop to frame 90.
    rig.Render(80);
    b->Play(false);        // the loop ends at the next end of the samples
    out = rig.Render(200); // from frame 90 of the second round
    // Frames 90 to 99 hold 91 to 100, so index 9 is the last sample and index 10 is silence.
    EXPECT_EQ(out.L(9), 100);
    EXPECT_EQ(out.L(10), 0);
    EXPECT_FALSE(b->Playing());
    // Running out of samples puts the position back to 0, whereas Stop leaves it where it was. The
    // next play therefore starts at the first sample.
    EXPECT_EQ(b->Position(), 0);
    b->Play(false);
    EXPECT_EQ(rig.Render(1).L(0), 1);
}

TEST(SoundBuffer, FrequencyIsSamplesPerSecondAndRefusedRatesAreRecorded)
{
    Rig rig;
    // A 22050 Hz ramp at 44100 samples per second steps one sample per output frame.
    auto b = Made(rig, PcmFormat(1, 22050, 16), Pcm16(Ramp(3000)));
    EXPECT_EQ(b->Frequency(), 22050);
    b->SetFrequency(44100);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::Ok);
    b->Play(false);
    TRendered out = rig.Render(100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out.L(i), i + 1);
    // The accepted range is 100 to 100000, besides 0. A refused rate changes neither the stored
    // frequency nor the sound already playing.
    for (int refused : {99, 100001, -1}) {
        b->SetFrequency(refused);
        EXPECT_EQ(b->LastError(), TSoundBufferResult::InvalidParam) << refused;
        EXPECT_EQ(b->Frequency(), 44100) << "the last accepted rate stays";
    }
    out = rig.Render(10);
    EXPECT_EQ(out.L(9) - out.L(0), 9) << "still one sample per frame";
    // Zero is no refused rate: it brings back the rate the wave was loaded with.
    b->SetFrequency(0);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::Ok);
    EXPECT_EQ(b->Frequency(), 22050);
    out = rig.Render(101);
    // 100 output frames at 22050 / 44100 advance the ramp by 50 samples. The tolerance of 1 allows
    // for rounding between samples.
    EXPECT_NEAR(out.L(100) - out.L(0), 50, 1) << "half a sample per frame at the own rate";
    for (int accepted : {100, 100000}) {
        b->SetFrequency(accepted);
        EXPECT_EQ(b->LastError(), TSoundBufferResult::Ok);
        EXPECT_EQ(b->Frequency(), accepted);
    }
}

TEST(SoundBuffer, PanAndVolumeAttenuateInHundredthsOfADecibel)
{
    struct Case {
        int Pan, Volume;
        double Left, Right; // gains
    };
    // The gain is 10^(value / 2000), so -600 gives about 0.5 and -2000 gives 0.1. Negative pan
    // lowers the right side and positive pan the left, while volume lowers both. The far end
    // counts as silence: by the formula -10000 would leave 20000 * 0.00001 = 0.2, which is within
    // the tolerance below.
    const Case cases[] = {
        {0, 0, 1, 1},
        {-600, 0, 1, std::pow(10, -0.3)},
        {600, 0, std::pow(10, -0.3), 1},
        {0, -2000, 0.1, 0.1},
        {-10000, 0, 1, 0},
        {10000, -1000, 0, std::pow(10, -0.5)},
        {0, -10000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pan " << c.Pan << " volume " << c.Volume);
        Rig rig;
        auto b = Made(rig, PcmFormat(1, 44100, 16), Pcm16(Dc(1000, 20000)));
        b->SetPan(c.Pan);
        b->SetVolume(c.Volume);
        EXPECT_EQ(b->Pan(), c.Pan);
        EXPECT_EQ(b->Volume(), c.Volume);
        b->Play(false);
        const TRendered out = rig.Render(500);
        // Frame 400 is well inside the 1000-sample wave and far from its start, so a level change
        // at the start of the voice does not disturb the reading.
        EXPECT_NEAR(out.L(400), 20000 * c.Left, 1.5);
        EXPECT_NEAR(out.R(400), 20000 * c.Right, 1.5);
    }
    Rig rig;
    auto b = Made(rig, PcmFormat(1, 44100, 16), Pcm16(Dc(10, 1)));
    // A pan other than the default, so that keeping the old value can be told from a reset to 0.
    b->SetPan(-300);
    for (int bad : {-10001, 10001}) {
        b->SetPan(bad);
        EXPECT_EQ(b->LastError(), TSoundBufferResult::InvalidParam);
        EXPECT_EQ(b->Pan(), -300);
    }
    // Volume can lower the sound but not raise it, so 0 is the top of its range and 1 is already
    // refused.
    for (int bad : {1, -10001}) {
        b->SetVolume(bad);
        EXPECT_EQ(b->LastError(), TSoundBufferResult::InvalidParam);
        EXPECT_EQ(b->Volume(), 0);
    }
}

TEST(SoundBuffer, DuplicatesShareTheSamplesWithPositionsOfTheirOwn)
{
    Rig rig;
    auto original = Made(rig, PcmFormat(1, 44100, 16), Pcm16(Ramp(3000)));
    // Set before Duplicate to show that the copy takes over the current volume. Later changes are
    // made on each buffer separately.
    original->SetVolume(-600);
    auto copy = original->Duplicate();
    EXPECT_EQ(copy->Volume(), -600);
    EXPECT_EQ(copy->Position(), 0);
    copy->SetVolume(0);
    copy->Play(false);
    // Moves the copy alone, since the original has not been started; the two then stand 1000
    // frames apart.
    rig.Render(1000);
    original->SetVolume(0);
    original->Play(false);
    const TRendered out = rig.Render(1);
    EXPECT_EQ(out.L(0), 1001 + 1) << "copy at frame 1000 plus original at frame 0";
    // Remaking the original leaves the copy with the old samples.
    original->LoadFromWave(PcmFormat(1, 44100, 16), Pcm16(Dc(3000, 5)));
    // The original was playing when it was loaded again; loading leaves it stopped, with the new
    // wave's rate.
    EXPECT_FALSE(original->Playing());
    EXPECT_EQ(original->Frequency(), 44100);
    original->Play(false);
    // The copy has reached frame 1001, value 1002, and the new first sample of the original adds
    // 5.
    EXPECT_EQ(rig.Render(1).L(0), 1002 + 5);
}

TEST(SoundBuffer, FormatsItCannotHoldAreRefused)
{
    struct Case {
        const char* Label;
        Bytes Format, Samples;
    };
    // Apart from the last case the samples fill at least one frame, so it is the format that gets
    // refused. The wrong alignment is 2 where two 16-bit channels need 4. In the last case 3 bytes
    // are fewer than the 4 of one frame.
    const Case cases[] = {
        {"no format", Bytes{}, Bytes{0, 0}},
        {"short format", Bytes{1, 0, 1, 0}, Bytes{0, 0}},
        {"not PCM", PcmFormat(1, 8000, 16, 3), Bytes{0, 0}},
        {"three channels", PcmFormat(3, 8000, 16), Bytes(6, 0)},
        {"no channels", PcmFormat(0, 8000, 16, 1, 2), Bytes(2, 0)},
        {"24 bits", PcmFormat(1, 8000, 24), Bytes(3, 0)},
        {"wrong block alignment", PcmFormat(2, 8000, 16, 1, 2), Bytes(8, 0)},
        {"rate too low", PcmFormat(1, 99, 8), Bytes(4, 0)},
        {"rate too high", PcmFormat(1, 100001, 8), Bytes(4, 0)},
        {"less than one frame", PcmFormat(2, 8000, 16), Bytes(3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Rig rig;
        TDirectSoundBuffer b(rig.Sound);
        EXPECT_EQ(MessageOf([&] { b.LoadFromWave(c.Format, c.Samples); }),
                  "Sound Buffer cannot be made");
        // A failed load leaves the object in existence but not made, and playing it then throws a
        // different message.
        EXPECT_FALSE(b.IsMade());
        EXPECT_EQ(MessageOf([&] { b.Play(false); }), "IDirectSoundBuffer not made");
    }
    // A trailing part of a frame is dropped.
    Rig rig;
    auto b = Made(rig, PcmFormat(2, 8000, 16), Bytes(4 * 5 + 3, 0));
    // 4 * 5 + 3 is 23 bytes, of which the five whole frames, 20 bytes, are kept.
    EXPECT_EQ(b->Size(), 20u);
}

TEST(SoundBuffer, AnEmptyBufferAndAClosedDeviceReportTheirErrors)
{
    Rig rig;
    TDirectSoundBuffer empty(rig.Sound);
    // Even setters given valid values, and Stop, throw on a buffer that was not loaded; they do
    // not just record an error.
    const std::function<void()> ops[] = {
        [&] { empty.Play(true); },         [&] { empty.Stop(); },
        [&] { (void)empty.Playing(); },    [&] { empty.SetPosition(0); },
        [&] { empty.SetFrequency(8000); }, [&] { empty.SetPan(0); },
        [&] { empty.SetVolume(0); },       [&] { (void)empty.Duplicate(); },
    };
    for (const auto& op : ops)
        EXPECT_EQ(MessageOf(op), "IDirectSoundBuffer not made");

    auto backend = CreateLoopbackSoundBackend();
    TDXSound closed(nullptr, backend.get());
    // On a device that was not opened the constructor itself throws, before there is a wave to
    // load.
    EXPECT_EQ(MessageOf([&] { TDirectSoundBuffer b(closed); }), "Sound Buffer cannot be made");

    auto b = Made(rig, PcmFormat(1, 8000, 8), Bytes(10, 128));
    // Ten one-byte frames have the positions 0 to 9, so the size itself is already out of range.
    b->SetPosition(10);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::InvalidParam);
    b->SetPosition(-1);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::InvalidParam);
    b->SetPosition(9);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::Ok);
    EXPECT_EQ(b->Position(), 9);
}

TEST(SoundBuffer, ALostOutputMakesTheDeviceRestoreInsteadOfPlaying)
{
    Rig rig;
    auto b = Made(rig, PcmFormat(1, 44100, 16), Pcm16(Dc(1000, 300)));
    int restores = 0;
    int key = 0;
    // Registering on an open device sends a restore notice at once, which is why the count is set
    // back to 0 afterwards.
    rig.Sound.RegisterNotifyEvent(&key, [&](TDXSound&, TDXSoundNotifyType n) {
        if (n == snRestore)
            ++restores;
    });
    restores = 0;
    rig.Backend->SimulateLoss();
    // This play finds the output lost, records that and has the device send one restore notice,
    // but does not start the buffer. The caller has to play again.
    b->Play(false);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::BufferLost);
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(rig.Render(10).Silent());
    // After the restore the same buffer plays without being loaded again, and no second notice is
    // sent.
    b->Play(false);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::Ok);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(rig.Render(10).L(5), 300);
}

TEST(SoundBuffer, ALoopLeftOnAVanishedDeviceIsNeitherHeardNorPlaying)
{
    Rig rig;
    auto b = Made(rig, PcmFormat(1, 44100, 16), Pcm16(Dc(1000, 300)));
    b->Play(true);
    ASSERT_TRUE(b->Playing());
    EXPECT_EQ(rig.Render(10).L(5), 300);
    rig.Backend->SimulateUnplug();
    rig.Backend->SimulatePlugIn();
    // Back at the first question; nothing reloads this buffer on the new device (no list holds
    // it), so its loop cannot play on there.
    EXPECT_TRUE(rig.Sound.OutputReady());
    // The loop was running when its device vanished, yet it must not count as playing, although
    // the device object is ready again on a new output.
    EXPECT_FALSE(b->Playing());
    EXPECT_FALSE(b->FollowOutput());
    EXPECT_TRUE(rig.Render(10).Silent());
    // Playing again does not help here, unlike after a restorable loss: the buffer stays lost
    // until a wave is loaded into it.
    b->Play(true);
    EXPECT_EQ(b->LastError(), TSoundBufferResult::BufferLost);
    EXPECT_FALSE(b->Playing());
    // Loaded again, it is on the new device.
    b->LoadFromWave(PcmFormat(1, 44100, 16), Pcm16(Dc(1000, 200)));
    b->Play(true);
    EXPECT_TRUE(b->Playing());
    EXPECT_EQ(rig.Render(10).L(5), 200);
}
