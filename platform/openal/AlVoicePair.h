#pragma once

#include "platform/SoundOutput.h"
#include "platform/openal/OpenAlOutput.h"

#include <memory>

// A sound's sample memory on OpenAL: one stereo buffer per side.
class TAlSampleBuffers final : public TSampleBuffers {
public:
    explicit TAlSampleBuffers(const std::shared_ptr<TOpenAlOutput>& output);
    bool Made() const { return left_.Id() && right_.Id(); }
    bool Fill(TSide side, std::span<const std::int16_t> pairs, int rate) override;
    ALuint Id(TSide side) const { return side == TSide::Left ? left_.Id() : right_.Id(); }

private:
    std::shared_ptr<TOpenAlOutput> output_;
    TAlBuffer left_, right_;
};

// Two OpenAL sources set up as direct-channel voices, one per speaker.
class TAlVoicePair final : public TVoicePair {
public:
    explicit TAlVoicePair(std::shared_ptr<TOpenAlOutput> output);
    ~TAlVoicePair() override;
    bool Made() const { return left_->Id() && right_->Id(); }

    void Attach(const TSampleBuffers& buffers) override;
    void Detach() override;
    void Rewind() override;
    TVoiceState State() const override;
    std::int64_t Offset() const override;
    void SetOffset(std::int64_t frame) override;
    void SetLooping(bool loop) override;
    void SetPitch(float pitch) override;
    void SetGains(float left, float right) override;
    void Play() override;
    void Pause() override;

private:
    std::shared_ptr<TOpenAlOutput> output_;
    // Made left first and let go of left first.
    std::unique_ptr<TAlSource> left_, right_;
    ALuint ids_[2] = {0, 0};
};
