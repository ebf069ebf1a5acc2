/*
 * Ties the sprite tree to a display through the display's notifications: opening hands its back
 * surface to the root engine, closing takes it away, and destruction unbinds the display. Changes
 * of display go through SetDXDraw, which the destructor and both removal paths also use.
 */
#include "sprite/DXSpriteEngine.h"

TCustomDXSpriteEngine::TCustomDXSpriteEngine(TComponent* owner)
    : TComponent(owner), engine_(std::make_unique<TSpriteEngine>())
{
}

TCustomDXSpriteEngine::~TCustomDXSpriteEngine()
{
    // Detach first so that a display outliving the component never calls back into it.
    SetDXDraw(nullptr);
}

void TCustomDXSpriteEngine::SetDXDraw(TDXDraw* value)
{
    RebindNotifyEvent(dxDraw_, value, this, [this](TDXDraw& sender, TDXDrawNotifyType notify) {
        DisplayNotify(sender, notify);
    });
}

void TCustomDXSpriteEngine::DisplayNotify(TDXDraw& sender, TDXDrawNotifyType notify)
{
    switch (notify) {
    case dnDestroying:
        SetDXDraw(nullptr);
        break;
    case dnInitialize:
        engine_->SetSurface(sender.BackSurface());
        break;
    // With null the engine drops the surface but keeps its last size and rectangle.
    case dnFinalize:
        engine_->SetSurface(nullptr);
        break;
    default:
        break;
    }
}

void TCustomDXSpriteEngine::Draw()
{
    if (dxDraw_ && dxDraw_->Initialized())
        engine_->Draw();
}

void TCustomDXSpriteEngine::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dxDraw_)
        SetDXDraw(nullptr);
}
