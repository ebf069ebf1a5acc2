#include "platform/DXSound.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "platform/Application.h"
#include "platform/DXForm.h"
#include "platform/SoundBackend.h"
#include "platform/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
TSoundBackend* BackendOfForm(TComponent* owner, const TComponent* self)
{
    TDXForm* form = FindOwnerForm(self);
    if (!form)
        form = dynamic_cast<TDXForm*>(owner);
    return form ? form->Application().Platform().Sound : nullptr;
}
} // namespace

TDXSound::TDXSound(TComponent* owner) : TComponent(owner), backend_(BackendOfForm(owner, this)) {}

TDXSound::TDXSound(TComponent* owner, TSoundBackend* backend) : TComponent(owner), backend_(backend)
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
        output_->Recover();
        NotifyEventList(snRestore);
    } catch (...) {
        restoring_ = false;
        throw;
    }
    restoring_ = false;
}

void TDXSound::Finalize()
{
    if (!initialized_)
        return;
    DoEvent(OnFinalize);
    NotifyEventList(snFinalize);
    initialized_ = false;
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
