/*
 * Plays one sound through two OpenAL sources, one per speaker, with a stereo buffer for each side.
 * Fill loads a side's samples, Attach binds the two buffers to the two sources, and the playback
 * calls then act on both, while state and position are read from the left source alone. OpenAL
 * refuses new data for a buffer that a source still holds, so Detach comes before a refill.
 */
#include "platform/openal/AlVoicePair.h"

TAlSampleBuffers::TAlSampleBuffers(const std::shared_ptr<TOpenAlOutput>& output)
    : output_(output), left_(output), right_(output)
{
}

bool TAlSampleBuffers::Fill(TSide side, std::span<const std::int16_t> pairs, int rate)
{
    // The first alGetError drops an error left by earlier calls, so the last one speaks for this
    // upload only.
    output_->Use();
    alGetError();
    // The size is in bytes and the span counts single values: 100 stereo frames are 200 values,
    // 400 bytes.
    alBufferData(Id(side), AL_FORMAT_STEREO16, pairs.data(),
                 static_cast<ALsizei>(pairs.size() * sizeof(std::int16_t)),
                 static_cast<ALsizei>(rate));
    return alGetError() == AL_NO_ERROR;
}

TAlVoicePair::TAlVoicePair(std::shared_ptr<TOpenAlOutput> output) : output_(std::move(output))
{
    left_ = std::make_unique<TAlSource>(output_);
    right_ = std::make_unique<TAlSource>(output_);
    ids_[0] = left_->Id();
    ids_[1] = right_->Id();
}

TAlVoicePair::~TAlVoicePair()
{
    left_.reset();
    right_.reset();
}

void TAlVoicePair::Attach(const TSampleBuffers& buffers)
{
    const auto& al = static_cast<const TAlSampleBuffers&>(buffers);
    const ALuint bufferIds[2] = {al.Id(TSampleBuffers::TSide::Left),
                                 al.Id(TSampleBuffers::TSide::Right)};
    output_->Use();
    for (int v = 0; v < 2; ++v) {
        // OpenAL takes a buffer change only while the source is initial or stopped, not while it
        // is playing or paused.
        alSourcei(ids_[v], AL_BUFFER, static_cast<ALint>(bufferIds[v]));
        alSourcei(ids_[v], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(ids_[v], AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(ids_[v], AL_LOOPING, AL_FALSE);
        // No rolloff, so distance never alters the gains given to SetGains.
        alSourcef(ids_[v], AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void TAlVoicePair::Detach()
{
    output_->Use();
    alSourcei(ids_[0], AL_BUFFER, 0);
    alSourcei(ids_[1], AL_BUFFER, 0);
}

void TAlVoicePair::Rewind()
{
    output_->Use();
    alSourceRewindv(2, ids_);
}

TVoiceState TAlVoicePair::State() const
{
    output_->Use();
    ALint state = AL_INITIAL;
    // The left source answers for both, since they are started, paused and rewound together.
    alGetSourcei(ids_[0], AL_SOURCE_STATE, &state);
    switch (state) {
    case AL_PLAYING:
        return TVoiceState::Playing;
    case AL_PAUSED:
        return TVoiceState::Paused;
    case AL_STOPPED:
        return TVoiceState::Stopped;
    default:
        return TVoiceState::Initial;
    }
}

std::int64_t TAlVoicePair::Offset() const
{
    output_->Use();
    ALint offset = 0;
    alGetSourcei(ids_[0], AL_SAMPLE_OFFSET, &offset);
    return offset;
}

void TAlVoicePair::SetOffset(std::int64_t frame)
{
    output_->Use();
    const ALint at = static_cast<ALint>(frame);
    alSourcei(ids_[0], AL_SAMPLE_OFFSET, at);
    alSourcei(ids_[1], AL_SAMPLE_OFFSET, at);
}

void TAlVoicePair::SetLooping(bool loop)
{
    // Batched so that the mixer does not pick up one side's change before the other's.
    output_->BeginBatch();
    alSourcei(ids_[0], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(ids_[1], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    output_->EndBatch();
}

void TAlVoicePair::SetPitch(float pitch)
{
    output_->BeginBatch();
    alSourcef(ids_[0], AL_PITCH, pitch);
    alSourcef(ids_[1], AL_PITCH, pitch);
    output_->EndBatch();
}

void TAlVoicePair::SetGains(float left, float right)
{
    output_->BeginBatch();
    alSourcef(ids_[0], AL_GAIN, left);
    alSourcef(ids_[1], AL_GAIN, right);
    output_->EndBatch();
}

void TAlVoicePair::Play()
{
    output_->Use();
    // One call for both sources starts them on the same sample; two calls could leave the sides
    // apart.
    alSourcePlayv(2, ids_);
}

void TAlVoicePair::Pause()
{
    output_->Use();
    alSourcePausev(2, ids_);
}
