/*
 * Holds at most one output, made by the supplied opener, and gives the loopback kind a clock of
 * its own: sound advances only through Render or Sleep. Sleep turns milliseconds into frames for
 * Render, which mixes them into a scratch buffer and appends 16-bit samples to the capture until
 * TakeCaptured empties it.
 */
#include "platform/SoundBackend.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "platform/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

TSoundBackend::TSoundBackend(TSoundBackendKind kind, TOpener opener, int rate)
    : kind_(kind), opener_(std::move(opener)), rate_(rate)
{
}

std::unique_ptr<TSoundBackend> TSoundBackend::CreateNone()
{
    return std::make_unique<TSoundBackend>(TSoundBackendKind::None, nullptr);
}

TSoundBackend::~TSoundBackend() = default;

std::shared_ptr<TSoundOutput> TSoundBackend::Open()
{
    std::shared_ptr<TSoundOutput> output;
    // A second Open without a Close in between ends in the exception below, as does an empty
    // opener.
    if (!output_ && !unplugged_ && kind_ != TSoundBackendKind::None && opener_)
        output = opener_();
    if (!output)
        throw EDirectSoundError(FormatMessage(Msg::CannotInitialized, Msg::DirectSound));
    output_ = output;
    return output;
}

void TSoundBackend::Close()
{
    output_.reset();
}

void TSoundBackend::Render(int frames)
{
    if (kind_ != TSoundBackendKind::Loopback)
        return;
    constexpr int chunkFrames = 4096;
    while (frames > 0) {
        const int n = std::min(frames, chunkFrames);
        frames -= n;
        // Zeroed for each chunk, so without an open output the capture still grows by n silent
        // pairs.
        mix_.assign(static_cast<std::size_t>(n) * 2, 0.0f);
        if (output_)
            output_->Render(mix_.data(), n);
        // The library's own float-to-16-bit rule: scale by 32768, round, clamp.
        for (float v : mix_) {
            // Full scale needs the clamp: 1.0 becomes 32768, one more than 16 bits hold, and is
            // stored as 32767.
            const float scaled = std::clamp(std::nearbyint(v * 32768.0f), -32768.0f, 32767.0f);
            captured_.push_back(static_cast<std::int16_t>(scaled));
        }
    }
}

std::vector<std::int16_t> TSoundBackend::TakeCaptured()
{
    std::vector<std::int16_t> out;
    out.swap(captured_);
    return out;
}

void TSoundBackend::Sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (kind_ != TSoundBackendKind::Loopback) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // Whole frames per call, with the fractions carried over, so no time is lost between waits.
    sleptMs_ += milliseconds;
    // Computed from the running total: at 44100, waits of 1 ms bring due to 44, 88, 132 and, after
    // ten, 441 rather than 440.
    const std::int64_t due = sleptMs_ * rate_ / 1000;
    for (std::int64_t left = due - sleptFrames_; left > 0;) {
        const int n = static_cast<int>(std::min<std::int64_t>(left, 1 << 20));
        Render(n);
        left -= n;
    }
    sleptFrames_ = due;
}

void TSoundBackend::SimulateLoss()
{
    if (kind_ == TSoundBackendKind::Loopback && output_)
        output_->SimulateLoss();
}

void TSoundBackend::SimulateUnplug()
{
    if (kind_ != TSoundBackendKind::Loopback)
        return;
    // Set even with no output open, so a later Open fails too.
    unplugged_ = true;
    if (output_)
        output_->SimulateDisconnect();
}
