#pragma once

#include "core/NotifyList.h"
#include "platform/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TClock;
class TDXSound;
class TDirectSoundBuffer;
class TSoundOutput;
class TSoundBackend;

enum TDXSoundNotifyType { snDestroying, snInitializing, snInitialize, snFinalize, snRestore };

using TDXSoundNotifyEvent = std::function<void(TDXSound& sender, TDXSoundNotifyType notify)>;

enum TDXSoundOption { soGlobalFocus, soStickyFocus, soExclusive };
using TDXSoundOptions = std::uint32_t; // bit n for option n

constexpr TDXSoundOptions DXSoundOption(TDXSoundOption o)
{
    return 1u << o;
}

// The sound device: opens the platform's output (as soon as its settings are applied when
// AutoInitialize is on) and announces its state to registered lists, newest registrant first.
class TDXSound : public TComponent {
public:
    // The least time between two attempts to open a device again after the open one vanished.
    static constexpr std::uint32_t ReconnectInterval = 1000;

    // The output and the clock come from the platform of the owner's form.
    explicit TDXSound(TComponent* owner);
    // The output comes from the given backend (none: no device can be opened); the time between
    // attempts to reopen it from the clock (none: the system's steady clock).
    TDXSound(TComponent* owner, TSoundBackend* backend, TClock* clock = nullptr);
    ~TDXSound() override;

    // Stored settings. The focus and exclusive options have no meaning for a mixed output: any
    // number of programs share the device and sound goes on without the input focus.
    bool AutoInitialize = true;
    TDXSoundOptions Options = 0;

    using TNotifyEvent = std::function<void(TComponent* sender)>;
    TNotifyEvent OnInitializing, OnInitialize, OnFinalize;

    // Opens the device when AutoInitialize is on. A device that cannot be opened is no error
    // here: the sound device stays closed and the program runs silent.
    void Loaded() override;

    // Fails with EDirectSoundError "DirectSound cannot be initialized" and stays closed when no
    // output device can be opened.
    void Initialize();
    void Finalize();
    bool Initialized() const { return initialized_; }

    // Sends snRestore to every list, so that every buffer is made anew; used after the output
    // reported its buffers lost. A restore already running is not entered again.
    void Restore();

    // Asked by a buffer before it plays: whether the open output can sound now. An output whose
    // buffers were lost is restored (and this play has no effect). An output whose device
    // vanished is replaced by the default device once one is there again, tried at once and then
    // at most every ReconnectInterval ms; the new output gets the restore pass, every buffer
    // moves to the samples its family has on the new output (see TDirectSoundBuffer::
    // FollowOutput), and every buffer that was playing looped when the device vanished plays on
    // from its start. Until then plays
    // are silent and nothing is reloaded.
    bool OutputReady();
    // The part of OutputReady about a vanished device, for operations that go on regardless (the
    // rate of the engine sound, set every frame, brings its loop back without a new play).
    bool DeviceThere();
    // True while a vanished device is silently awaited.
    bool DeviceGone() const { return gone_; }
    // True during the restore pass on a device that came back.
    bool Reconnecting() const { return reconnecting_; }

    // Every buffer made on this device is known to it, so that looped ones resume on a new device.
    void AddBuffer(TDirectSoundBuffer* buffer);
    void RemoveBuffer(TDirectSoundBuffer* buffer);

    // Registration of lists; registering with an open device sends snInitialize and snRestore,
    // unregistering from an open device sends snFinalize.
    void RegisterNotifyEvent(const void* client, TDXSoundNotifyEvent event);
    void UnRegisterNotifyEvent(const void* client);

    TSoundBackend* Backend() const { return backend_; }
    // The open output on which buffers are made; none while closed.
    const std::shared_ptr<TSoundOutput>& Output() const { return output_; }

    // The millisecond pause of a waiting play (on a loopback output the time is rendered).
    void Sleep(int milliseconds);

private:
    void NotifyEventList(TDXSoundNotifyType notify);
    void DoEvent(const TNotifyEvent& event);
    bool Reconnect();
    void MoveBuffers();
    std::uint32_t Now() const;

    TNotifyList<TDXSound, TDXSoundNotifyType> clients_;
    TSoundBackend* backend_;
    std::shared_ptr<TSoundOutput> output_;
    bool initialized_ = false;
    bool initializing_ = false;
    bool restoring_ = false;
    TClock* clock_;
    std::vector<TDirectSoundBuffer*> buffers_;
    bool gone_ = false, reconnecting_ = false, attempted_ = false;
    std::uint32_t lastAttempt_ = 0;
};
