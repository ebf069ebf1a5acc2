#pragma once

#include "core/WaveFormat.h"

#include <cstdint>
#include <memory>
#include <span>

class TDXSound;
class TSoundOutput;
class TVoicePair;
struct TSoundSamples;
struct TSampleFamily;

// What the last operation on a buffer returned. Refused values and a lost output are recorded
// here instead of being raised; the operation then has no effect.
enum class TSoundBufferResult { Ok, InvalidParam, BufferLost };

// A sound buffer on the open sound device: a wave's samples, played once or looping from a
// position of its own, at a rate, stereo position and loudness of its own.
//
// Realised as two mixer voices over one shared copy of the samples: the left voice carries the
// first channel to the left speaker and the right voice the last channel to the right one, both
// untouched by the mixer's panning. So a mono buffer at the centre sounds at full loudness on both
// sides, exactly as a stereo buffer does, and the stereo position attenuates one side in decibels.
class TDirectSoundBuffer {
public:
    static constexpr int MinFrequency = 100, MaxFrequency = 100000;
    static constexpr int MinVolume = -10000, MaxVolume = 0; // hundredths of a decibel
    static constexpr int PanLeft = -10000, PanRight = 10000;
    // The most sample bytes one buffer takes.
    static constexpr std::size_t MaxSize = 0x0FFFFFFF;

    // A buffer on the device's open output; fails with EDirectSoundBufferError "Sound Buffer
    // cannot be made" when the device is closed.
    explicit TDirectSoundBuffer(TDXSound& sound);
    ~TDirectSoundBuffer();
    TDirectSoundBuffer(const TDirectSoundBuffer&) = delete;
    TDirectSoundBuffer& operator=(const TDirectSoundBuffer&) = delete;

    // (Re)makes the buffer from a wave's format block and sample bytes: 8-bit unsigned or 16-bit
    // signed PCM, one or two channels, 100 to 100000 samples per second. It is left stopped at
    // position 0 with the wave's own rate, at the centre and full loudness. A format it cannot
    // hold fails with EDirectSoundBufferError "Sound Buffer cannot be made", samples that cannot
    // be copied in with "Sound Buffer cannot be locked"; the buffer is then empty.
    void LoadFromWave(std::span<const std::uint8_t> formatData,
                      std::span<const std::uint8_t> sampleData);
    bool IsMade() const { return samples_ != nullptr; }

    // A new buffer playing the same samples without copying them, stopped at position 0, with
    // this buffer's rate, stereo position and loudness.
    std::unique_ptr<TDirectSoundBuffer> Duplicate() const;

    // The operations below fail with EDirectSoundBufferError "IDirectSoundBuffer not made" on a
    // buffer that holds no samples.

    // Starts from the current position, once or repeating from the start at the end. A playing
    // buffer goes on where it is and only takes the new Loop. A lost output makes the device
    // restore every buffer instead, and this play has no effect; so has a play while the device
    // is gone (see TDXSound::OutputReady). A buffer made on a device that has since been replaced
    // first takes the samples that its family (the buffer it was duplicated from, and that
    // one's other duplicates) last loaded on the new device; without such samples it stays silent.
    void Play(bool loop);
    // Stops where it is: the next Play goes on from there.
    void Stop();
    // False on a buffer left on a device that has since been replaced.
    bool Playing() const;
    // A looped play was asked for and neither stopped nor followed by a single play since: the
    // buffer plays on from its start when a vanished device comes back.
    bool LoopWanted() const { return loopWanted_; }

    const TWaveFormat& Format() const;
    // Sample bytes held.
    std::size_t Size() const;
    // In bytes from the first sample; a position outside the samples is refused.
    std::int64_t Position() const;
    void SetPosition(std::int64_t bytes);
    // Samples per second; 0 sets the wave's own rate (which is then read back). Rates outside
    // 100 to 100000 are refused and the last accepted one stays. Like Play, an accepted rate
    // lets a vanished device be sought again, so a looped sound comes back without a new play.
    int Frequency() const;
    void SetFrequency(int frequency);
    // Hundredths of a decibel: -10000 (left only) to 10000 (right only), 0 the centre.
    int Pan() const;
    void SetPan(int pan);
    // Hundredths of a decibel: -10000 (silent) to 0 (full loudness).
    int Volume() const;
    void SetVolume(int volume);

    TSoundBufferResult LastError() const { return lastError_; }

    // A buffer left on a device that has since been replaced takes the samples its family last
    // loaded on the new one, stopped at position 0, and lets go of the old device; without such
    // samples it stays where it is, silent, and false is returned. Done by the device for every
    // buffer when it comes back, and by Play.
    bool FollowOutput();

private:
    TDirectSoundBuffer(TDXSound& sound, std::shared_ptr<const TSoundSamples> samples,
                       std::shared_ptr<TSampleFamily> family);
    void MakeVoices();
    void RequireMade() const;
    void ApplyPitch() const;
    void ApplyGains() const;

    TDXSound& sound_;
    std::shared_ptr<TSoundOutput> output_;
    std::shared_ptr<const TSoundSamples> samples_;
    std::shared_ptr<TSampleFamily> family_;
    std::unique_ptr<TVoicePair> voices_;
    int frequency_ = 0, pan_ = 0, volume_ = 0;
    // The position while the voices are stopped (the mixer rewinds a stopped voice).
    std::int64_t cursorFrame_ = 0;
    bool loopWanted_ = false;
    mutable TSoundBufferResult lastError_ = TSoundBufferResult::Ok;
};
