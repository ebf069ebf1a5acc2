#pragma once

#include <cstdint>
#include <memory>
#include <span>

// Sample memory on an output's device for one sound: two stereo 16-bit buffers, one for the
// voice that feeds the left speaker and one for the voice that feeds the right.
class TSampleBuffers {
public:
    enum class TSide { Left, Right };

    virtual ~TSampleBuffers() = default;
    // Fills one side's buffer with interleaved left/right 16-bit pairs played at `rate` samples
    // per second; false when the device refuses them.
    virtual bool Fill(TSide side, std::span<const std::int16_t> pairs, int rate) = 0;
};

enum class TVoiceState { Initial, Playing, Paused, Stopped };

// Two mixer voices that always act together: the left one plays a sound's left buffer straight
// to the left speaker, the right one its right buffer to the right speaker, both untouched by the
// mixer's panning and distance rules.
class TVoicePair {
public:
    virtual ~TVoicePair() = default;

    // Binds the buffers (made on the same output) to the voices, once and not looping.
    virtual void Attach(const TSampleBuffers& buffers) = 0;
    // Unbinds whatever buffers the voices hold.
    virtual void Detach() = 0;

    // Stops both voices and moves them back to their start.
    virtual void Rewind() = 0;
    // The left voice's state; both voices are always in the same one.
    virtual TVoiceState State() const = 0;
    // Sample frame the left voice plays; where the next start begins for a stopped pair.
    virtual std::int64_t Offset() const = 0;
    virtual void SetOffset(std::int64_t frame) = 0;

    virtual void SetLooping(bool loop) = 0;
    // Playback speed relative to the buffers' own rate.
    virtual void SetPitch(float pitch) = 0;
    // Linear loudness of each side's voice.
    virtual void SetGains(float left, float right) = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
};

// One open sound output, as the sound device and its buffers see it. Buffers and voices made on
// it keep the output alive until they go.
class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;

    // None when the device refuses the sample memory.
    virtual std::unique_ptr<TSampleBuffers> MakeSampleBuffers() = 0;
    // None when the mixer has no two voices left.
    virtual std::unique_ptr<TVoicePair> MakeVoicePair() = 0;

    // The buffers' memory went away under us (so far only ever simulated): a restore pass on the
    // same output makes them anew.
    virtual bool Lost() const = 0;
    virtual void SimulateLoss() = 0;
    virtual void Recover() = 0;

    // The device itself is gone (a headset pulled): nothing made on this output sounds again, and
    // only a newly opened output plays. A simulated disconnection also silences the output's mix.
    virtual bool Disconnected() const = 0;
    virtual void SimulateDisconnect() = 0;

    // An output that mixes into memory on request: mixes the next frames as interleaved
    // left/right floats. Other outputs leave the memory alone.
    virtual void Render(float* interleaved, int frames) = 0;
};
