#pragma once

#include "platform/Component.h"

// The input component on the form. (Devices arrive with the controls.)
class TDXInput : public TComponent {
public:
    explicit TDXInput(TComponent* owner) : TComponent(owner) {}
    void Update() {}
};
