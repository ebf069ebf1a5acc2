#pragma once

#include "platform/SoundOutput.h"

#include <memory>
#include <vector>

// A sound output mixed in memory by the program itself, for a build whose sound library has no
// loopback (the page's OpenAL on WebAudio): the voices as the loopback's direct channels play
// them, each buffer's left and right samples straight to the left and right speaker at the
// voice's gain, resampled linearly at its pitch. Render mixes on request, as the loopback does.
class TMixedSoundOutput final : public TSoundOutput,
                                public std::enable_shared_from_this<TMixedSoundOutput> {
public:
    explicit TMixedSoundOutput(int rate) : rate_(rate) {}

    std::unique_ptr<TSampleBuffers> MakeSampleBuffers() override;
    std::unique_ptr<TVoicePair> MakeVoicePair() override;
    bool Lost() const override { return lost_; }
    void SimulateLoss() override { lost_ = true; }
    void Recover() override { lost_ = false; }
    bool Disconnected() const override { return disconnected_; }
    void SimulateDisconnect() override { disconnected_ = true; }
    void Render(float* interleaved, int frames) override;

    class TVoice;

private:
    friend class TVoice;
    int rate_;
    bool lost_ = false, disconnected_ = false;
    std::vector<TVoice*> voices_;
};
