#pragma once

#include "game/DXInput.h"
#include "media/DXImageList.h"
#include "media/DXWaveList.h"
#include "platform/Color.h"
#include "platform/DXDraw.h"
#include "platform/DXForm.h"
#include "platform/DXSound.h"
#include "platform/DXTimer.h"
#include "sprite/DXSpriteEngine.h"

#include <cstdint>
#include <memory>

class TApplication;

// The colour each tick clears the back surface to: R 87, G 111, B 160.
inline constexpr TColor SkyColor = 10514263;

// The main window: its seven components, created and loaded in this order, and its handlers.
class TForm1 : public TDXForm {
public:
    explicit TForm1(TApplication& application);
    ~TForm1() override;

    std::unique_ptr<TDXDraw> DXDraw;
    std::unique_ptr<TDXImageList> DXImageList;
    std::unique_ptr<TDXTimer> DXTimer;
    std::unique_ptr<TDXInput> DXInput;
    std::unique_ptr<TDXSpriteEngine> DXSpriteEngine;
    std::unique_ptr<TDXWaveList> DXWaveList1;
    std::unique_ptr<TDXSound> DXSound;

    void FormCreate(TComponent* sender);
    void FormKeyDown(TComponent* sender, std::uint16_t& key, TShiftState shift);
    void DXDrawInitialize(TComponent* sender);
    void DXTimerTimer(TComponent* sender, std::int32_t lagCount);

private:
    void ApplyStoredSettings();
};
