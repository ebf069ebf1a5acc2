/*
 * Mixes stereo voices into a caller's float buffer in software. Each fill makes a new set of
 * samples, and a voice takes the sets present when it is attached, so refilling a buffer is not
 * heard until the next Attach. A voice enters itself in the output's list for as long as it lives
 * and shares ownership of the output, so the list outlasts its entries. Render walks that list,
 * and each playing voice adds its frames and moves its own position on. Nothing clears the buffer
 * first: what it held stays in the mix.
 */
#include "platform/headless/MixedSoundOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace {
// One side's samples: left/right pairs at their own rate; shared with the voices playing them,
// so that letting go of the buffers never pulls samples from under a voice.
struct TSamples {
    std::vector<std::int16_t> Pairs;
    int Rate = 0;
    std::int64_t Frames() const { return static_cast<std::int64_t>(Pairs.size() / 2); }
};

class TMixedSampleBuffers final : public TSampleBuffers {
public:
    bool Fill(TSide side, std::span<const std::int16_t> pairs, int rate) override
    {
        // An odd count would leave a left sample without its right one. A refused fill keeps the
        // side's earlier samples.
        if (rate <= 0 || pairs.size() % 2 != 0)
            return false;
        auto samples = std::make_shared<TSamples>();
        samples->Pairs.assign(pairs.begin(), pairs.end());
        samples->Rate = rate;
        (side == TSide::Left ? left_ : right_) = std::move(samples);
        return true;
    }
    std::shared_ptr<const TSamples> Side(TSide side) const
    {
        return side == TSide::Left ? left_ : right_;
    }

private:
    std::shared_ptr<const TSamples> left_, right_;
};
} // namespace

class TMixedSoundOutput::TVoice final : public TVoicePair {
public:
    explicit TVoice(std::shared_ptr<TMixedSoundOutput> output) : output_(std::move(output))
    {
        output_->voices_.push_back(this);
    }
    ~TVoice() override { std::erase(output_->voices_, this); }

    void Attach(const TSampleBuffers& buffers) override
    {
        // The cast is unchecked, so the buffers must come from
        // TMixedSoundOutput::MakeSampleBuffers.
        const auto& mixed = static_cast<const TMixedSampleBuffers&>(buffers);
        sides_[0] = mixed.Side(TSampleBuffers::TSide::Left);
        sides_[1] = mixed.Side(TSampleBuffers::TSide::Right);
        loop_ = false;
        Rewind();
    }
    void Detach() override
    {
        Rewind();
        sides_[0].reset();
        sides_[1].reset();
    }
    void Rewind() override
    {
        state_ = TVoiceState::Initial;
        position_ = 0;
    }
    TVoiceState State() const override { return state_; }
    std::int64_t Offset() const override
    {
        // Play can stop a voice that has no frames without resetting position_, so a stopped voice
        // reports 0 whatever position_ holds.
        return state_ == TVoiceState::Stopped ? 0 : static_cast<std::int64_t>(position_);
    }
    void SetOffset(std::int64_t frame) override
    {
        position_ = static_cast<double>(std::clamp<std::int64_t>(frame, 0, Frames()));
        // Play rewinds a stopped voice. Leaving Stopped here is what makes the new offset survive
        // until then.
        if (state_ == TVoiceState::Stopped)
            state_ = TVoiceState::Initial;
    }
    void SetLooping(bool loop) override { loop_ = loop; }
    // A negative pitch would carry position_ below zero, and MixInto would read before the first
    // sample.
    void SetPitch(float pitch) override { pitch_ = std::max(pitch, 0.0f); }
    void SetGains(float left, float right) override
    {
        gains_[0] = left;
        gains_[1] = right;
    }
    void Play() override
    {
        if (!sides_[0] || Frames() == 0) {
            state_ = TVoiceState::Stopped;
            return;
        }
        // A stopped voice starts again from its beginning; a paused one goes on.
        if (state_ == TVoiceState::Stopped)
            position_ = 0;
        state_ = TVoiceState::Playing;
    }
    void Pause() override
    {
        if (state_ == TVoiceState::Playing)
            state_ = TVoiceState::Paused;
    }

    // Adds the next frames of this voice to the mix.
    void MixInto(float* out, int frames, int outputRate)
    {
        // Playing guarantees a left side below: Play refuses without one, and Attach and Detach
        // both go back to Initial.
        if (state_ != TVoiceState::Playing)
            return;
        const std::int64_t length = Frames();
        // Source frames per output frame, by the left side's rate for both sides. Samples at 22050
        // Hz with pitch 1 in a 44100 Hz mix give 0.5, so every second output frame falls halfway
        // between two samples.
        const double step = pitch_ * sides_[0]->Rate / outputRate;
        for (int f = 0; f < frames; ++f) {
            if (position_ >= static_cast<double>(length)) {
                if (!loop_ || step <= 0) {
                    state_ = TVoiceState::Stopped;
                    position_ = 0;
                    return;
                }
                // Keeping the overshoot holds the loop in time: with 100 frames, position 100.5
                // goes on at 0.5. The remainder also lands inside the samples when one step is
                // longer than the whole loop.
                position_ = std::fmod(position_, static_cast<double>(length));
            }
            const auto at = static_cast<std::int64_t>(position_);
            const auto fraction = static_cast<float>(position_ - static_cast<double>(at));
            // The frame after the last is the first again on a loop, silence otherwise.
            const std::int64_t next = at + 1 < length ? at + 1 : loop_ ? 0 : -1;
            for (int v = 0; v < 2; ++v) {
                if (!sides_[v])
                    continue;
                const std::vector<std::int16_t>& s = sides_[v]->Pairs;
                // The left side sets the length, so a shorter right side falls silent past its own
                // end.
                if (at >= sides_[v]->Frames())
                    continue;
                for (int c = 0; c < 2; ++c) {
                    const float a = s[static_cast<std::size_t>(at * 2 + c)] / 32768.0f;
                    const float b = next < 0 || next >= sides_[v]->Frames()
                                        ? 0.0f
                                        : s[static_cast<std::size_t>(next * 2 + c)] / 32768.0f;
                    // With a = 0.25, b = 0.75, fraction 0.5 and gain 0.5 this adds 0.25. The sum
                    // is not clipped, so loud voices together can pass 1.0.
                    out[f * 2 + c] += gains_[v] * (a + (b - a) * fraction);
                }
            }
            position_ += step;
        }
    }

private:
    std::int64_t Frames() const { return sides_[0] ? sides_[0]->Frames() : 0; }

    std::shared_ptr<TMixedSoundOutput> output_;
    std::shared_ptr<const TSamples> sides_[2];
    TVoiceState state_ = TVoiceState::Initial;
    double position_ = 0;
    float pitch_ = 1.0f, gains_[2] = {1.0f, 1.0f};
    bool loop_ = false;
};

std::unique_ptr<TSampleBuffers> TMixedSoundOutput::MakeSampleBuffers()
{
    return std::make_unique<TMixedSampleBuffers>();
}

std::unique_ptr<TVoicePair> TMixedSoundOutput::MakeVoicePair()
{
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the output.
    return std::make_unique<TVoice>(shared_from_this());
}

void TMixedSoundOutput::Render(float* interleaved, int frames)
{
    // The buffer stays untouched and the voices keep their positions and states.
    if (disconnected_)
        return;
    for (TVoice* voice : voices_)
        voice->MixInto(interleaved, frames, rate_);
}
