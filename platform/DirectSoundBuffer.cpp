#include "platform/DirectSoundBuffer.h"

#include "platform/DXSound.h"
#include "platform/Exception.h"
#include "platform/Messages.h"
#include "platform/OpenAlOutput.h"

#include <cmath>
#include <vector>

// The samples as the two voices play them: one stereo buffer per side, the other side silent,
// so that each voice feeds exactly one speaker.
struct TSoundSamples {
    TSoundSamples(const std::shared_ptr<TOpenAlOutput>& output) : Left(output), Right(output) {}
    TAlBuffer Left, Right;
    TWaveFormat Format;
    std::int64_t Frames = 0;
};

namespace {
[[noreturn]] void Fail(std::string_view pattern)
{
    throw EDirectSoundBufferError(FormatMessage(pattern, Msg::SoundBuffer));
}

// A level in hundredths of a decibel as a linear gain; the bottom of the scale is silence.
float Gain(int hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= TDirectSoundBuffer::MinVolume)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

// Channel c of frame i as a signed 16-bit sample.
std::int16_t Sample(std::span<const std::uint8_t> data, const TWaveFormat& f, std::int64_t i, int c)
{
    const std::size_t at = static_cast<std::size_t>(i) * f.BlockAlign +
                           static_cast<std::size_t>(c) * (f.BitsPerSample / 8);
    if (f.BitsPerSample == 8)
        return static_cast<std::int16_t>((data[at] - 128) * 256);
    return static_cast<std::int16_t>(data[at] | (data[at + 1] << 8));
}

bool Upload(const TAlBuffer& buffer, std::span<const std::uint8_t> data, const TWaveFormat& f,
            std::int64_t frames, int channel, bool toLeft)
{
    std::vector<std::int16_t> pairs(static_cast<std::size_t>(frames) * 2, 0);
    const std::size_t side = toLeft ? 0 : 1;
    for (std::int64_t i = 0; i < frames; ++i)
        pairs[static_cast<std::size_t>(i) * 2 + side] = Sample(data, f, i, channel);
    alGetError();
    alBufferData(buffer.Id(), AL_FORMAT_STEREO16, pairs.data(),
                 static_cast<ALsizei>(pairs.size() * sizeof(std::int16_t)),
                 static_cast<ALsizei>(f.SamplesPerSec));
    return alGetError() == AL_NO_ERROR;
}
} // namespace

TDirectSoundBuffer::TDirectSoundBuffer(TDXSound& sound) : sound_(sound), output_(sound.Output())
{
    if (!sound.Initialized() || !output_)
        Fail(Msg::CannotMade);
}

TDirectSoundBuffer::TDirectSoundBuffer(TDXSound& sound,
                                       std::shared_ptr<const TSoundSamples> samples)
    : TDirectSoundBuffer(sound)
{
    samples_ = std::move(samples);
    MakeVoices();
}

TDirectSoundBuffer::~TDirectSoundBuffer()
{
    // The voices let go of the samples before the samples (maybe shared) go.
    left_.reset();
    right_.reset();
}

void TDirectSoundBuffer::MakeVoices()
{
    output_->Use();
    if (!left_)
        left_ = std::make_unique<TAlSource>(output_);
    if (!right_)
        right_ = std::make_unique<TAlSource>(output_);
    if (!left_->Id() || !right_->Id()) {
        left_.reset();
        right_.reset();
        samples_.reset();
        Fail(Msg::CannotMade);
    }
    const ALuint ids[2] = {left_->Id(), right_->Id()};
    alSourceRewindv(2, ids);
    const ALuint buffers[2] = {samples_->Left.Id(), samples_->Right.Id()};
    for (int v = 0; v < 2; ++v) {
        alSourcei(ids[v], AL_BUFFER, static_cast<ALint>(buffers[v]));
        alSourcei(ids[v], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(ids[v], AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(ids[v], AL_LOOPING, AL_FALSE);
        alSourcef(ids[v], AL_ROLLOFF_FACTOR, 0.0f);
    }
    cursorFrame_ = 0;
    ApplyPitch();
    ApplyGains();
}

void TDirectSoundBuffer::LoadFromWave(std::span<const std::uint8_t> formatData,
                                      std::span<const std::uint8_t> sampleData)
{
    // Whatever happens below, the old samples are gone; duplicates keep their own hold on them.
    if (left_ && right_) {
        output_->Use();
        const ALuint ids[2] = {left_->Id(), right_->Id()};
        alSourceRewindv(2, ids);
        alSourcei(ids[0], AL_BUFFER, 0);
        alSourcei(ids[1], AL_BUFFER, 0);
    }
    samples_.reset();
    frequency_ = pan_ = volume_ = 0;
    cursorFrame_ = 0;
    lastError_ = TSoundBufferResult::Ok;

    const std::optional<TWaveFormat> format = ParseWaveFormat(formatData);
    if (!format || format->FormatTag != TWaveFormat::Pcm ||
        (format->Channels != 1 && format->Channels != 2) ||
        (format->BitsPerSample != 8 && format->BitsPerSample != 16) ||
        format->BlockAlign != format->Channels * format->BitsPerSample / 8 ||
        format->SamplesPerSec < static_cast<std::uint32_t>(MinFrequency) ||
        format->SamplesPerSec > static_cast<std::uint32_t>(MaxFrequency) ||
        sampleData.size() > MaxSize)
        Fail(Msg::CannotMade);
    // A trailing part of a frame is not a sample.
    const std::int64_t frames = static_cast<std::int64_t>(sampleData.size() / format->BlockAlign);
    if (frames == 0)
        Fail(Msg::CannotMade);

    output_->Use();
    auto samples = std::make_shared<TSoundSamples>(output_);
    if (!samples->Left.Id() || !samples->Right.Id())
        Fail(Msg::CannotMade);
    samples->Format = *format;
    samples->Frames = frames;
    if (!Upload(samples->Left, sampleData, *format, frames, 0, true) ||
        !Upload(samples->Right, sampleData, *format, frames, format->Channels - 1, false))
        Fail(Msg::CannotLock);
    samples_ = std::move(samples);
    MakeVoices();
}

std::unique_ptr<TDirectSoundBuffer> TDirectSoundBuffer::Duplicate() const
{
    RequireMade();
    std::unique_ptr<TDirectSoundBuffer> copy(new TDirectSoundBuffer(sound_, samples_));
    copy->frequency_ = frequency_;
    copy->pan_ = pan_;
    copy->volume_ = volume_;
    copy->ApplyPitch();
    copy->ApplyGains();
    return copy;
}

void TDirectSoundBuffer::RequireMade() const
{
    if (!samples_)
        throw EDirectSoundBufferError(FormatMessage(Msg::NotMade, Msg::IDirectSoundBuffer));
    output_->Use();
}

int TDirectSoundBuffer::State() const
{
    ALint state = AL_INITIAL;
    alGetSourcei(left_->Id(), AL_SOURCE_STATE, &state);
    return state;
}

void TDirectSoundBuffer::ApplyPitch() const
{
    const double rate = samples_->Format.SamplesPerSec;
    const float pitch = frequency_ == 0 ? 1.0f : static_cast<float>(frequency_ / rate);
    output_->BeginBatch();
    alSourcef(left_->Id(), AL_PITCH, pitch);
    alSourcef(right_->Id(), AL_PITCH, pitch);
    output_->EndBatch();
}

void TDirectSoundBuffer::ApplyGains() const
{
    const float volume = Gain(volume_);
    output_->BeginBatch();
    alSourcef(left_->Id(), AL_GAIN, volume * (pan_ > 0 ? Gain(-pan_) : 1.0f));
    alSourcef(right_->Id(), AL_GAIN, volume * (pan_ < 0 ? Gain(pan_) : 1.0f));
    output_->EndBatch();
}

void TDirectSoundBuffer::Play(bool loop)
{
    RequireMade();
    if (output_->Lost()) {
        lastError_ = TSoundBufferResult::BufferLost;
        sound_.Restore();
        return;
    }
    lastError_ = TSoundBufferResult::Ok;
    const ALuint ids[2] = {left_->Id(), right_->Id()};
    output_->BeginBatch();
    alSourcei(ids[0], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(ids[1], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    output_->EndBatch();
    const int state = State();
    if (state == AL_PLAYING)
        return; // starting it again would rewind it
    if (state != AL_PAUSED) {
        // A stopped voice starts from the offset given before the start.
        const ALint at = static_cast<ALint>(cursorFrame_);
        alSourcei(ids[0], AL_SAMPLE_OFFSET, at);
        alSourcei(ids[1], AL_SAMPLE_OFFSET, at);
        cursorFrame_ = 0; // where a play that runs to its end leaves the buffer
    }
    alSourcePlayv(2, ids);
}

void TDirectSoundBuffer::Stop()
{
    RequireMade();
    lastError_ = TSoundBufferResult::Ok;
    if (State() == AL_PLAYING) {
        const ALuint ids[2] = {left_->Id(), right_->Id()};
        alSourcePausev(2, ids);
    }
}

bool TDirectSoundBuffer::Playing() const
{
    RequireMade();
    return State() == AL_PLAYING;
}

const TWaveFormat& TDirectSoundBuffer::Format() const
{
    RequireMade();
    return samples_->Format;
}

std::size_t TDirectSoundBuffer::Size() const
{
    RequireMade();
    return static_cast<std::size_t>(samples_->Frames) * samples_->Format.BlockAlign;
}

std::int64_t TDirectSoundBuffer::Position() const
{
    RequireMade();
    std::int64_t frame = cursorFrame_;
    const int state = State();
    if (state == AL_PLAYING || state == AL_PAUSED) {
        ALint offset = 0;
        alGetSourcei(left_->Id(), AL_SAMPLE_OFFSET, &offset);
        frame = offset;
    }
    return frame * samples_->Format.BlockAlign;
}

void TDirectSoundBuffer::SetPosition(std::int64_t bytes)
{
    RequireMade();
    if (bytes < 0 || bytes >= static_cast<std::int64_t>(Size())) {
        lastError_ = TSoundBufferResult::InvalidParam;
        return;
    }
    lastError_ = TSoundBufferResult::Ok;
    const ALuint ids[2] = {left_->Id(), right_->Id()};
    const int state = State();
    // Both voices are moved while neither runs, so they stay on the same sample.
    if (state == AL_PLAYING || state == AL_PAUSED)
        alSourceRewindv(2, ids);
    cursorFrame_ = bytes / samples_->Format.BlockAlign;
    if (state == AL_PLAYING) {
        const ALint at = static_cast<ALint>(cursorFrame_);
        alSourcei(ids[0], AL_SAMPLE_OFFSET, at);
        alSourcei(ids[1], AL_SAMPLE_OFFSET, at);
        cursorFrame_ = 0;
        alSourcePlayv(2, ids);
    }
}

int TDirectSoundBuffer::Frequency() const
{
    RequireMade();
    return frequency_ == 0 ? static_cast<int>(samples_->Format.SamplesPerSec) : frequency_;
}

void TDirectSoundBuffer::SetFrequency(int frequency)
{
    RequireMade();
    if (frequency != 0 && (frequency < MinFrequency || frequency > MaxFrequency)) {
        lastError_ = TSoundBufferResult::InvalidParam;
        return;
    }
    lastError_ = TSoundBufferResult::Ok;
    frequency_ = frequency;
    ApplyPitch();
}

int TDirectSoundBuffer::Pan() const
{
    RequireMade();
    return pan_;
}

void TDirectSoundBuffer::SetPan(int pan)
{
    RequireMade();
    if (pan < PanLeft || pan > PanRight) {
        lastError_ = TSoundBufferResult::InvalidParam;
        return;
    }
    lastError_ = TSoundBufferResult::Ok;
    pan_ = pan;
    ApplyGains();
}

int TDirectSoundBuffer::Volume() const
{
    RequireMade();
    return volume_;
}

void TDirectSoundBuffer::SetVolume(int volume)
{
    RequireMade();
    if (volume < MinVolume || volume > MaxVolume) {
        lastError_ = TSoundBufferResult::InvalidParam;
        return;
    }
    lastError_ = TSoundBufferResult::Ok;
    volume_ = volume;
    ApplyGains();
}
