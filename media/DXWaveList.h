#pragma once

#include "platform/Component.h"
#include "platform/DXSound.h"

// The sound list on the form, bound to the sound device. (Items arrive with the wave collection.)
class TDXWaveList : public TComponent {
public:
    explicit TDXWaveList(TComponent* owner) : TComponent(owner) {}
    TDXSound* DXSound() const { return dxSound_; }
    void SetDXSound(TDXSound* value) { dxSound_ = value; }

private:
    TDXSound* dxSound_ = nullptr;
};
