#pragma once

#include "platform/Component.h"

// The sound device on the form. (Opening and buffers arrive with the sound output.)
class TDXSound : public TComponent {
public:
    explicit TDXSound(TComponent* owner) : TComponent(owner) {}
    bool AutoInitialize = true;
    bool Initialized() const { return false; }
};
