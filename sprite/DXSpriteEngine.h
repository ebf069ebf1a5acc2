#pragma once

#include "platform/Component.h"
#include "platform/DXDraw.h"
#include "sprite/SpriteEngine.h"

#include <memory>

// The sprite engine on the form: owns the root of the sprite tree and binds it to the display's
// back surface while the display is open.
class TCustomDXSpriteEngine : public TComponent {
public:
    explicit TCustomDXSpriteEngine(TComponent* owner);
    ~TCustomDXSpriteEngine() override;

    TDXDraw* DXDraw() const { return dxDraw_; }
    void SetDXDraw(TDXDraw* value);

    TSpriteEngine& Engine() const { return *engine_; }

    void Move(std::int32_t moveCount) { engine_->Move(moveCount); }
    void RemoveDead() { engine_->RemoveDead(); }
    // The drawing pass, only while a display is attached and open.
    void Draw();

    void Notification(TComponent* component, TOperation operation) override;

private:
    void DisplayNotify(TDXDraw& sender, TDXDrawNotifyType notify);

    TDXDraw* dxDraw_ = nullptr;
    std::unique_ptr<TSpriteEngine> engine_;
};

class TDXSpriteEngine : public TCustomDXSpriteEngine {
public:
    using TCustomDXSpriteEngine::TCustomDXSpriteEngine;
};
