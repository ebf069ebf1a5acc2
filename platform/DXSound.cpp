/*
 * Keeps one sound output open for the buffers made on it and brings it back after a loss.
 * Initialize opens the output and ends in a Restore pass; Finalize tells the clients, then
 * releases it. A buffer about to play asks OutputReady, which handles two cases: lost buffers are
 * restored on the same output, while a vanished device is replaced through Reconnect, which also
 * moves the known buffers over. Those checks happen only when someone asks, as nothing here runs
 * in the background.
 */
#include "platform/DXSound.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DXForm.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/SoundBackend.h"
#include "platform/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
const TPlatform* PlatformOfForm(TComponent* owner, const TComponent* self)
{
    TDXForm* form = FindOwnerForm(self);
    if (!form)
        form = dynamic_cast<TDXForm*>(owner);
    return form ? &form->Application().Platform() : nullptr;
}
} // namespace

TDXSound::TDXSound(TComponent* owner) : TComponent(owner), backend_(nullptr), clock_(nullptr)
{
    // Without a form both pointers stay null: Initialize then throws, and Now reads the steady
    // clock.
    if (const TPlatform* platform = PlatformOfForm(owner, this)) {
        backend_ = platform->Sound;
        clock_ = platform->Clock;
    }
}

TDXSound::TDXSound(TComponent* owner, TSoundBackend* backend, TClock* clock)
    : TComponent(owner), backend_(backend), clock_(clock)
{
}

TDXSound::~TDXSound()
{
    Finalize();
    NotifyEventList(snDestroying);
}

void TDXSound::Loaded()
{
    if (!AutoInitialize)
        return;
    // Only EDirectSoundError is swallowed; any other exception, such as one from a client's
    // handler, still reaches the caller.
    try {
        Initialize();
    } catch (const EDirectSoundError&) {
        // No output device: the program goes on without sound.
    }
}

void TDXSound::RegisterNotifyEvent(const void* client, TDXSoundNotifyEvent event)
{
    const TDXSoundNotifyEvent added = clients_.Add(client, std::move(event));
    if (initialized_) {
        added(*this, snInitialize);
        added(*this, snRestore);
    }
}

void TDXSound::UnRegisterNotifyEvent(const void* client)
{
    TDXSoundNotifyEvent event = clients_.Remove(client);
    if (event && initialized_)
        event(*this, snFinalize);
}

void TDXSound::NotifyEventList(TDXSoundNotifyType notify)
{
    clients_.Notify(*this, notify);
}

void TDXSound::DoEvent(const TNotifyEvent& event)
{
    if (event)
        event(this);
}

void TDXSound::Initialize()
{
    Finalize();
    NotifyEventList(snInitializing);
    DoEvent(OnInitializing);
    initializing_ = true;
    try {
        if (!backend_)
            throw EDirectSoundError(FormatMessage(Msg::CannotInitialized, Msg::DirectSound));
        output_ = backend_->Open();
        gone_ = attempted_ = false;
        // Set before the notices, so a throwing client gets a full Finalize. When Open itself
        // throws, the flag is still false and Finalize has nothing to undo.
        initialized_ = true;
        NotifyEventList(snInitialize);
        DoEvent(OnInitialize);
    } catch (...) {
        initializing_ = false;
        Finalize();
        throw;
    }
    initializing_ = false;
    Restore();
}

void TDXSound::Restore()
{
    if (!initialized_ || restoring_)
        return;
    restoring_ = true;
    try {
        // The output recovers first, because the clients answer snRestore by making their buffers
        // on it.
        output_->Recover();
        NotifyEventList(snRestore);
    } catch (...) {
        restoring_ = false;
        throw;
    }
    restoring_ = false;
}

bool TDXSound::DeviceThere()
{
    if (!initialized_ || !output_)
        return false;
    // Once noted, the loss sticks: the old output is not asked again, and only a successful
    // Reconnect, or closing and opening anew, clears it.
    if (!gone_ && output_->Disconnected())
        gone_ = true;
    return !gone_ || Reconnect();
}

bool TDXSound::OutputReady()
{
    if (!DeviceThere())
        return false;
    if (output_->Lost()) {
        Restore();
        return false;
    }
    return true;
}

bool TDXSound::Reconnect()
{
    const std::uint32_t now = Now();
    // The unsigned difference survives the clock's wrap-around. After an attempt at 5000, a call
    // at 5999 is refused and one at 6000 goes ahead; after one at 4294967000, a call at 200 counts
    // as 496 ms later and is refused. The attempted_ flag lets the first try through at once.
    if (attempted_ && now - lastAttempt_ < ReconnectInterval)
        return false;
    // Noted before opening, so a failed attempt also starts the waiting time.
    attempted_ = true;
    lastAttempt_ = now;
    // The old output stays ours until a new one opens: buffers made meanwhile need a device to
    // be made on, even a silent one.
    std::shared_ptr<TSoundOutput> fresh;
    if (backend_) {
        backend_->Close();
        try {
            fresh = backend_->Open();
        } catch (const EDirectSoundError&) {
            return false; // still no device
        }
    }
    if (!fresh)
        return false;
    output_ = std::move(fresh);
    // Cleared before the restore pass, so that a buffer played during it finds the device there
    // and does not start another Reconnect.
    gone_ = attempted_ = false;
    reconnecting_ = true;
    try {
        // The clients reload first, so their new samples are in place when the buffers follow to
        // the new output.
        Restore();
        MoveBuffers();
    } catch (...) {
        reconnecting_ = false;
        throw;
    }
    reconnecting_ = false;
    return true;
}

void TDXSound::MoveBuffers()
{
    // Every buffer leaves the vanished device now, idle duplicates too, so that nothing keeps
    // it open. A play may in principle make or free buffers: walk a copy, skipping those gone
    // meanwhile.
    const std::vector<TDirectSoundBuffer*> buffers = buffers_;
    for (TDirectSoundBuffer* b : buffers)
        if (std::find(buffers_.begin(), buffers_.end(), b) != buffers_.end() && b->IsMade()) {
            b->FollowOutput();
            if (b->LoopWanted())
                b->Play(true);
        }
}

void TDXSound::AddBuffer(TDirectSoundBuffer* buffer)
{
    buffers_.push_back(buffer);
}

void TDXSound::RemoveBuffer(TDirectSoundBuffer* buffer)
{
    std::erase(buffers_, buffer);
}

std::uint32_t TDXSound::Now() const
{
    if (clock_)
        return clock_->Milliseconds();
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps like a tick counter, so times from here may be compared only
    // by unsigned difference.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TDXSound::Finalize()
{
    if (!initialized_)
        return;
    // Clients are told while the output is still open; it is released before the backend closes.
    DoEvent(OnFinalize);
    NotifyEventList(snFinalize);
    initialized_ = false;
    gone_ = attempted_ = false;
    output_.reset();
    if (backend_)
        backend_->Close();
}

void TDXSound::Sleep(int milliseconds)
{
    if (backend_)
        backend_->Sleep(milliseconds);
    else if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
