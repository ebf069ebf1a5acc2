#pragma once

// OpenAL Soft behind small owning wrappers; only the OpenAL backend includes this header.
#include "platform/SoundOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>

// One open output: a device with its context. Sound buffers and sources hold it through a
// shared pointer, so the device closes only after the last object made on it is gone.
class TOpenAlOutput final : public TSoundOutput,
                            public std::enable_shared_from_this<TOpenAlOutput> {
public:
    // The system's default output device; none when it cannot be opened.
    static std::shared_ptr<TOpenAlOutput> OpenDefault();
    // A device that mixes into memory on request, stereo 32-bit float at the given rate; none when
    // the library lacks loopback devices.
    static std::shared_ptr<TOpenAlOutput> OpenLoopback(int rate);

    ~TOpenAlOutput() override;
    TOpenAlOutput(const TOpenAlOutput&) = delete;
    TOpenAlOutput& operator=(const TOpenAlOutput&) = delete;

    std::unique_ptr<TSampleBuffers> MakeSampleBuffers() override;
    std::unique_ptr<TVoicePair> MakeVoicePair() override;

    bool Lost() const override;
    void SimulateLoss() override { simulatedLoss_ = true; }
    void Recover() override { simulatedLoss_ = false; }
    bool Disconnected() const override;
    void SimulateDisconnect() override { simulatedDisconnect_ = true; }

    // Loopback only: mixes the next frames as interleaved left/right floats.
    void Render(float* interleaved, int frames) override;

    // Makes this output's context the current one (OpenAL calls act on the current context).
    void Use() const;
    bool IsLoopback() const { return render_ != nullptr; }

    // Property changes made between these two take effect together in the mixer.
    void BeginBatch() const;
    void EndBatch() const;

private:
    TOpenAlOutput() = default;
    bool Attach(ALCdevice* device, const ALCint* attributes);

    struct CloseDevice {
        void operator()(ALCdevice* device) const { alcCloseDevice(device); }
    };
    struct DestroyContext {
        void operator()(ALCcontext* context) const;
    };
    std::unique_ptr<ALCdevice, CloseDevice> device_;
    std::unique_ptr<ALCcontext, DestroyContext> context_; // declared after: destroyed first
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    LPALDEFERUPDATESSOFT deferUpdates_ = nullptr;
    LPALPROCESSUPDATESSOFT processUpdates_ = nullptr;
    bool hasDisconnect_ = false;
    bool simulatedLoss_ = false;
    bool simulatedDisconnect_ = false;
};

// An OpenAL buffer: sample memory on the output's device.
class TAlBuffer {
public:
    // Fails (Id() == 0) when the device refuses another buffer.
    explicit TAlBuffer(std::shared_ptr<TOpenAlOutput> output);
    ~TAlBuffer();
    TAlBuffer(const TAlBuffer&) = delete;
    TAlBuffer& operator=(const TAlBuffer&) = delete;
    ALuint Id() const { return id_; }

private:
    std::shared_ptr<TOpenAlOutput> output_;
    ALuint id_ = 0;
};

// An OpenAL source: one voice of the output's mixer.
class TAlSource {
public:
    // Fails (Id() == 0) when the mixer has no voice left.
    explicit TAlSource(std::shared_ptr<TOpenAlOutput> output);
    ~TAlSource();
    TAlSource(const TAlSource&) = delete;
    TAlSource& operator=(const TAlSource&) = delete;
    ALuint Id() const { return id_; }

private:
    std::shared_ptr<TOpenAlOutput> output_;
    ALuint id_ = 0;
};
