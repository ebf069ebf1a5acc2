/*
 * Ties a wave collection to a sound device: SetDXSound registers a callback, and SoundNotify
 * passes the device's initialize, finalize and restore events on to the collection.
 */
#include "media/DXWaveList.h"

TCustomDXWaveList::TCustomDXWaveList(TComponent* owner)
    : TComponent(owner), items_(std::make_unique<TWaveCollection>(this))
{
}

TCustomDXWaveList::~TCustomDXWaveList()
{
    // Done while items_ still exists, since SoundNotify uses it.
    SetDXSound(nullptr);
    items_.reset();
}

void TCustomDXWaveList::SetDXSound(TDXSound* value)
{
    RebindNotifyEvent(dxSound_, value, this, [this](TDXSound& sender, TDXSoundNotifyType notify) {
        SoundNotify(sender, notify);
    });
}

void TCustomDXWaveList::SoundNotify(TDXSound& sender, TDXSoundNotifyType notify)
{
    switch (notify) {
    case snDestroying:
        SetDXSound(nullptr);
        break;
    case snInitialize:
        items_->Initialize(&sender);
        break;
    case snFinalize:
        items_->Finalize();
        break;
    case snRestore:
        items_->Restore();
        break;
    default:
        break;
    }
}

void TCustomDXWaveList::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The device is past its own destructor here: only the reference is dropped.
    if (operation == opRemove && component == dxSound_) {
        // Assigned directly because SetDXSound would hand the old device to RebindNotifyEvent. The
        // collection is then finalized here, without waiting for snFinalize.
        dxSound_ = nullptr;
        items_->Finalize();
    }
}
