/*
 * Opens an OpenAL device with its context, either the system's default or a loopback device that
 * mixes into memory, and makes the buffers and sources that live on it. Both ways of opening go
 * through Attach, which takes over the device, creates the context and looks up the optional
 * extensions. OpenAL calls act on whichever context is current, so Use comes before them. Buffers
 * and sources share ownership of the output, which keeps the context alive until they have deleted
 * their OpenAL objects.
 */
#include "platform/openal/OpenAlOutput.h"

#include "platform/openal/AlVoicePair.h"

void TOpenAlOutput::DestroyContext::operator()(ALCcontext* context) const
{
    // A context must not be current when it is destroyed, so it is let go of first.
    if (alcGetCurrentContext() == context)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

std::shared_ptr<TOpenAlOutput> TOpenAlOutput::OpenDefault()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return nullptr;
    // The constructor is private, out of reach of std::make_shared, hence the plain new.
    std::shared_ptr<TOpenAlOutput> output(new TOpenAlOutput);
    // No head-related filtering: a plain stereo pair, as the buffers' pan and volume assume.
    const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
    // Attach owns the device from its first line, so on failure dropping the output also closes
    // it.
    if (!output->Attach(device, attributes))
        return nullptr;
    return output;
}

std::shared_ptr<TOpenAlOutput> TOpenAlOutput::OpenLoopback(int rate)
{
    // The null device asks the library itself, before any device is open.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !render)
        return nullptr;
    ALCdevice* device = openLoopback(nullptr);
    if (!device)
        return nullptr;
    std::shared_ptr<TOpenAlOutput> output(new TOpenAlOutput);
    // Float output is neither dithered nor limited by the library, so the mix comes out exactly
    // as the sources sum; the conversion to 16 bits is ours.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 rate,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    if (!output->Attach(device, attributes))
        return nullptr;
    output->render_ = render;
    return output;
}

bool TOpenAlOutput::Attach(ALCdevice* device, const ALCint* attributes)
{
    device_.reset(device);
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context)
        return false;
    context_.reset(context);
    // The AL extension and function lookups below need a current context.
    Use();
    hasDisconnect_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect");
    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        deferUpdates_ =
            reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
        processUpdates_ =
            reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
        // Both functions or neither: deferring without a way to process would hold property
        // changes back.
        if (!deferUpdates_ || !processUpdates_)
            deferUpdates_ = nullptr, processUpdates_ = nullptr;
    }
    // The buffers send their two channels straight to the speakers: without that, no output.
    return alIsExtensionPresent("AL_SOFT_direct_channels");
}

TOpenAlOutput::~TOpenAlOutput() = default;

void TOpenAlOutput::Use() const
{
    // Switching is skipped when the context is already current, which makes Use cheap enough to
    // call everywhere.
    if (alcGetCurrentContext() != context_.get())
        alcMakeContextCurrent(context_.get());
}

void TOpenAlOutput::Render(float* interleaved, int frames)
{
    // A device that is gone plays nothing: the memory stays silent.
    if (render_ && frames > 0 && !simulatedDisconnect_) {
        Use();
        render_(device_.get(), interleaved, frames);
    }
}

std::unique_ptr<TSampleBuffers> TOpenAlOutput::MakeSampleBuffers()
{
    // shared_from_this needs an output already held by a shared pointer, as both Open functions
    // return it.
    auto buffers = std::make_unique<TAlSampleBuffers>(shared_from_this());
    if (!buffers->Made())
        return nullptr;
    return buffers;
}

std::unique_ptr<TVoicePair> TOpenAlOutput::MakeVoicePair()
{
    auto voices = std::make_unique<TAlVoicePair>(shared_from_this());
    if (!voices->Made())
        return nullptr;
    return voices;
}

bool TOpenAlOutput::Lost() const
{
    // Only SimulateLoss sets this; a vanished device is reported by Disconnected instead.
    return simulatedLoss_;
}

bool TOpenAlOutput::Disconnected() const
{
    if (simulatedDisconnect_)
        return true;
    // Without the extension a vanished device cannot be told from a quiet one.
    if (!hasDisconnect_)
        return false;
    // Preset to connected, so a query that writes nothing does not count as a disconnect.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device_.get(), ALC_CONNECTED, 1, &connected);
    return connected == ALC_FALSE;
}

void TOpenAlOutput::BeginBatch() const
{
    Use();
    if (deferUpdates_)
        deferUpdates_();
}

void TOpenAlOutput::EndBatch() const
{
    // Acts on the context BeginBatch made current, so no other output may be used in between.
    if (processUpdates_)
        processUpdates_();
}

TAlBuffer::TAlBuffer(std::shared_ptr<TOpenAlOutput> output) : output_(std::move(output))
{
    output_->Use();
    // Clears any older error; otherwise it would be taken for a failure of the next call and a
    // good buffer's id would be lost.
    alGetError();
    alGenBuffers(1, &id_);
    if (alGetError() != AL_NO_ERROR)
        id_ = 0;
}

TAlBuffer::~TAlBuffer()
{
    if (id_) {
        output_->Use();
        alDeleteBuffers(1, &id_);
    }
}

TAlSource::TAlSource(std::shared_ptr<TOpenAlOutput> output) : output_(std::move(output))
{
    output_->Use();
    alGetError();
    alGenSources(1, &id_);
    if (alGetError() != AL_NO_ERROR)
        id_ = 0;
}

TAlSource::~TAlSource()
{
    if (id_) {
        output_->Use();
        // Stopped first, because a playing source does not accept a buffer change; unbinding then
        // frees the buffer for deletion. The output is released only after this body, so the
        // context still exists here.
        alSourceStop(id_);
        alSourcei(id_, AL_BUFFER, 0);
        alDeleteSources(1, &id_);
    }
}
