#include "platform/DirectSoundBuffer.h"

#include "core/Exception.h"
#include "core/LittleEndian.h"
#include "core/Messages.h"
#include "platform/DXSound.h"
#include "platform/SoundOutput.h"

#include <cmath>
#include <vector>

// The samples as the two voices play them: one stereo buffer per side, the other side silent,
// so that each voice feeds exactly one speaker.
struct TSoundSamples {
    std::unique_ptr<TSampleBuffers> Buffers;
    TWaveFormat Format;
    std::int64_t Frames = 0;
    std::shared_ptr<TSoundOutput> Output; // the one the sample memory lives on
};

// What a buffer and its duplicates share: the samples one of them loaded last, so that a
// duplicate left on a vanished device can move to the new one without copying samples.
struct TSampleFamily {
    std::shared_ptr<const TSoundSamples> Latest;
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
    return static_cast<std::int16_t>(LoadLittleEndian16(data.data() + at));
}

// One channel of the wave on one side of a stereo buffer, the other side silent.
bool Upload(TSampleBuffers& buffers, TSampleBuffers::TSide side, std::span<const std::uint8_t> data,
            const TWaveFormat& f, std::int64_t frames, int channel)
{
    std::vector<std::int16_t> pairs(static_cast<std::size_t>(frames) * 2, 0);
    const std::size_t at = side == TSampleBuffers::TSide::Left ? 0 : 1;
    for (std::int64_t i = 0; i < frames; ++i)
        pairs[static_cast<std::size_t>(i) * 2 + at] = Sample(data, f, i, channel);
    return buffers.Fill(side, pairs, static_cast<int>(f.SamplesPerSec));
}
} // namespace

TDirectSoundBuffer::TDirectSoundBuffer(TDXSound& sound)
    : sound_(sound), output_(sound.Output()), family_(std::make_shared<TSampleFamily>())
{
    if (!sound.Initialized() || !output_)
        Fail(Msg::CannotMade);
    sound_.AddBuffer(this);
}

TDirectSoundBuffer::TDirectSoundBuffer(TDXSound& sound,
                                       std::shared_ptr<const TSoundSamples> samples,
                                       std::shared_ptr<TSampleFamily> family)
    : TDirectSoundBuffer(sound)
{
    samples_ = std::move(samples);
    family_ = std::move(family);
    MakeVoices();
}

TDirectSoundBuffer::~TDirectSoundBuffer()
{
    sound_.RemoveBuffer(this);
    // The voices let go of the samples before the samples (maybe shared) go.
    voices_.reset();
}

void TDirectSoundBuffer::MakeVoices()
{
    if (!voices_)
        voices_ = output_->MakeVoicePair();
    if (!voices_) {
        samples_.reset();
        Fail(Msg::CannotMade);
    }
    voices_->Rewind();
    voices_->Attach(*samples_->Buffers);
    cursorFrame_ = 0;
    ApplyPitch();
    ApplyGains();
}

void TDirectSoundBuffer::LoadFromWave(std::span<const std::uint8_t> formatData,
                                      std::span<const std::uint8_t> sampleData)
{
    // Whatever happens below, the old samples are gone; duplicates keep their own hold on them.
    if (voices_) {
        voices_->Rewind();
        voices_->Detach();
    }
    samples_.reset();
    frequency_ = pan_ = volume_ = 0;
    cursorFrame_ = 0;
    lastError_ = TSoundBufferResult::Ok;
    // Reloaded on a device that came back, a looped buffer is to play on; any other load leaves
    // it stopped.
    if (!sound_.Reconnecting())
        loopWanted_ = false;
    // The samples go to the device's present output, which may be a new one.
    if (sound_.Output() && sound_.Output() != output_) {
        voices_.reset();
        output_ = sound_.Output();
    }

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

    auto samples = std::make_shared<TSoundSamples>();
    samples->Buffers = output_->MakeSampleBuffers();
    if (!samples->Buffers)
        Fail(Msg::CannotMade);
    samples->Format = *format;
    samples->Frames = frames;
    samples->Output = output_;
    using TSide = TSampleBuffers::TSide;
    if (!Upload(*samples->Buffers, TSide::Left, sampleData, *format, frames, 0) ||
        !Upload(*samples->Buffers, TSide::Right, sampleData, *format, frames, format->Channels - 1))
        Fail(Msg::CannotLock);
    samples_ = std::move(samples);
    family_->Latest = samples_;
    MakeVoices();
}

std::unique_ptr<TDirectSoundBuffer> TDirectSoundBuffer::Duplicate() const
{
    RequireMade();
    std::unique_ptr<TDirectSoundBuffer> copy(new TDirectSoundBuffer(sound_, samples_, family_));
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
}

void TDirectSoundBuffer::ApplyPitch() const
{
    const double rate = samples_->Format.SamplesPerSec;
    voices_->SetPitch(frequency_ == 0 ? 1.0f : static_cast<float>(frequency_ / rate));
}

void TDirectSoundBuffer::ApplyGains() const
{
    const float volume = Gain(volume_);
    voices_->SetGains(volume * (pan_ > 0 ? Gain(-pan_) : 1.0f),
                      volume * (pan_ < 0 ? Gain(pan_) : 1.0f));
}

bool TDirectSoundBuffer::FollowOutput()
{
    const std::shared_ptr<TSoundOutput>& present = sound_.Output();
    if (output_ == present)
        return true;
    const std::shared_ptr<const TSoundSamples> latest = family_->Latest;
    if (!present || !latest || latest->Output != present)
        return false;
    voices_.reset();
    output_ = present;
    samples_ = latest;
    MakeVoices();
    return true;
}

void TDirectSoundBuffer::Play(bool loop)
{
    RequireMade();
    loopWanted_ = loop;
    if (!sound_.OutputReady() || !FollowOutput()) {
        lastError_ = TSoundBufferResult::BufferLost;
        return;
    }
    lastError_ = TSoundBufferResult::Ok;
    voices_->SetLooping(loop);
    const TVoiceState state = voices_->State();
    if (state == TVoiceState::Playing)
        return; // starting it again would rewind it
    if (state != TVoiceState::Paused) {
        // A stopped voice starts from the offset given before the start.
        voices_->SetOffset(cursorFrame_);
        cursorFrame_ = 0; // where a play that runs to its end leaves the buffer
    }
    voices_->Play();
}

void TDirectSoundBuffer::Stop()
{
    RequireMade();
    loopWanted_ = false;
    lastError_ = TSoundBufferResult::Ok;
    if (voices_->State() == TVoiceState::Playing)
        voices_->Pause();
}

bool TDirectSoundBuffer::Playing() const
{
    RequireMade();
    // Voices on a device that has been replaced sound nowhere, whatever they report.
    if (output_ != sound_.Output())
        return false;
    return voices_->State() == TVoiceState::Playing;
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
    const TVoiceState state = voices_->State();
    if (state == TVoiceState::Playing || state == TVoiceState::Paused)
        frame = voices_->Offset();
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
    const TVoiceState state = voices_->State();
    // Both voices are moved while neither runs, so they stay on the same sample.
    if (state == TVoiceState::Playing || state == TVoiceState::Paused)
        voices_->Rewind();
    cursorFrame_ = bytes / samples_->Format.BlockAlign;
    if (state == TVoiceState::Playing) {
        voices_->SetOffset(cursorFrame_);
        cursorFrame_ = 0;
        voices_->Play();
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
    // A rate change is how a looped sound learns that its device is back. Asked first, so the
    // new rate applies to the samples as reloaded on the new device.
    sound_.DeviceThere();
    RequireMade();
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
