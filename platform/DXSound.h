#pragma once

#include "core/NotifyList.h"
#include "platform/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDXSound;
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
    // The output comes from the platform of the owner's form.
    explicit TDXSound(TComponent* owner);
    // The output comes from the given backend (none: no device can be opened).
    TDXSound(TComponent* owner, TSoundBackend* backend);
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

    TNotifyList<TDXSound, TDXSoundNotifyType> clients_;
    TSoundBackend* backend_;
    std::shared_ptr<TSoundOutput> output_;
    bool initialized_ = false;
    bool initializing_ = false;
    bool restoring_ = false;
};
