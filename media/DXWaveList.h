#pragma once

#include "media/WaveCollection.h"
#include "platform/Component.h"
#include "platform/DXSound.h"

#include <memory>

// The sound list on the form: owns the wave collection and binds it to the sound device.
class TCustomDXWaveList : public TComponent {
public:
    explicit TCustomDXWaveList(TComponent* owner);
    ~TCustomDXWaveList() override;

    TDXSound* DXSound() const { return dxSound_; }
    // Leaves the old device (an open one sends snFinalize) and registers with the new one (an
    // open one sends snInitialize and snRestore at once).
    void SetDXSound(TDXSound* value);

    TWaveCollection& Items() const { return *items_; }
    // Copies the given collection into the list's own, item by item.
    void SetItems(const TWaveCollection& value) { items_->Assign(value); }

    // The callback registered with the sound device.
    void SoundNotify(TDXSound& sender, TDXSoundNotifyType notify);

    void Notification(TComponent* component, TOperation operation) override;

private:
    TDXSound* dxSound_ = nullptr;
    std::unique_ptr<TWaveCollection> items_;
};

class TDXWaveList : public TCustomDXWaveList {
public:
    using TCustomDXWaveList::TCustomDXWaveList;
};
