#pragma once

#include "core/Color.h"
#include "game/DXInput.h"
#include "game/StoredSettings.h"
#include "media/DXImageList.h"
#include "media/DXWaveList.h"
#include "platform/DXDraw.h"
#include "platform/DXForm.h"
#include "platform/DXSound.h"
#include "platform/DXTimer.h"
#include "sprite/DXSpriteEngine.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TApplication;
class TPlayer;
class TBack;

// The colour each tick clears the back surface to: R 87, G 111, B 160.
inline constexpr TColor SkyColor = 10514263;

// Where the main form's stored data comes from: the settings text and the media blocks it names.
struct TForm1Data {
    std::string_view SettingsText;
    TBlockResolver Blocks;
    // The settings and blocks linked into the program.
    static TForm1Data Embedded();
};

// The main window: its seven components, created and loaded in this order, and its handlers.
class TForm1 : public TDXForm {
public:
    // Creating the form reads its stored data; an error there leaves the constructor.
    explicit TForm1(TApplication& application, const TForm1Data& data = TForm1Data::Embedded());
    ~TForm1() override;

    std::unique_ptr<TDXDraw> DXDraw;
    std::unique_ptr<TDXImageList> DXImageList;
    std::unique_ptr<TDXTimer> DXTimer;
    std::unique_ptr<TDXInput> DXInput;
    std::unique_ptr<TDXSpriteEngine> DXSpriteEngine;
    std::unique_ptr<TDXWaveList> DXWaveList1;
    std::unique_ptr<TDXSound> DXSound;

    // The game's sprites, owned by the sprite engine: the aircraft from DXDrawInitialize on,
    // the nearest, middle and farthest landscape layers from FormCreate on.
    TPlayer* Player = nullptr;
    TBack* Back1 = nullptr;
    TBack* Back2 = nullptr;
    TBack* Back3 = nullptr;

    // The user's decimal separator, read when the form is created.
    char DecimalSeparator = '.';

    void FormCreate(TComponent* sender);
    void FormKeyDown(TComponent* sender, std::uint16_t& key, TShiftState shift);
    void DXDrawInitialize(TComponent* sender);
    // A tick: clear, input, movement, removal, the sprites drawn, the gun's countdown, the
    // overlay, flip.
    void DXTimerTimer(TComponent* sender, std::int32_t lagCount);
    // The same tick without its picture (input, movement, removal, the gun's countdown): all
    // that decides the next tick, since drawing changes none of it. Only with the display open
    // (the aircraft made).
    void Step();
    // The picture of the moment the flight stands at, drawn on the back surface and shown.
    void ShowFrame();

private:
    void ClearBack();
    void MoveAll();
    void CountDownGun();
    void DrawOverlayAndFlip();
    TBack* CreateLayer(std::string_view imageName, std::int32_t bottom, std::int32_t z);
};
