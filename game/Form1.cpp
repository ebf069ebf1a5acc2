/*
 * Builds the game's window from stored settings and runs its ticks. Components are created, given
 * their settings and told they are loaded before DoCreate; the layers and the aircraft come from
 * two separate handlers. A timer tick clears, moves, draws and flips, while Step and ShowFrame
 * offer its moving and its drawing half alone. All three use the same private helpers, so a change
 * to one helper reaches both ways of running the flight.
 */
#include "game/Form1.h"

#include "assets/EmbeddedAssets.h"
#include "game/Back.h"
#include "game/NumberFormat.h"
#include "game/Overlay.h"
#include "game/Player.h"
#include "media/SettingsReader.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/DecimalSeparator.h"

TForm1Data TForm1Data::Embedded()
{
    const auto text = EmbeddedFile("form1.settings");
    return {{reinterpret_cast<const char*>(text.data()), text.size()},
            [](std::string_view name) { return EmbeddedFile(name); }};
}

TForm1::TForm1(TApplication& application, const TForm1Data& data) : TDXForm(application)
{
    DecimalSeparator = DecimalSeparatorFromLocale();

    // All seven components must exist before the settings are applied, since those also set
    // references from one component to another.
    DXDraw = std::make_unique<TDXDraw>(this);
    DXDraw->Name = "DXDraw";
    DXImageList = std::make_unique<TDXImageList>(this);
    DXImageList->Name = "DXImageList";
    DXTimer = std::make_unique<TDXTimer>(this);
    DXTimer->Name = "DXTimer";
    DXInput = std::make_unique<TDXInput>(this);
    DXInput->Name = "DXInput";
    DXSpriteEngine = std::make_unique<TDXSpriteEngine>(this);
    DXSpriteEngine->Name = "DXSpriteEngine";
    DXWaveList1 = std::make_unique<TDXWaveList>(this);
    DXWaveList1->Name = "DXWaveList1";
    DXSound = std::make_unique<TDXSound>(this);
    DXSound->Name = "DXSound";

    // If this throws, ~TForm1 does not run, but the unique_ptr members still free the components.
    LoadForm1Settings(*this, ReadSettings(data.SettingsText), data.Blocks);

    Loaded();
    DXDraw->Loaded();
    DXImageList->Loaded();
    DXTimer->Loaded();
    DXInput->Loaded();
    DXSpriteEngine->Loaded();
    DXWaveList1->Loaded();
    DXSound->Loaded();

    DoCreate();
}

TForm1::~TForm1()
{
    // The window goes first (the display closes), then the display control, then the other
    // components in reverse order of creation.
    DestroyHandle();
    // Left to themselves the members would go in reverse order of declaration, with DXDraw last,
    // hence the explicit resets.
    DXDraw.reset();
    DXSound.reset();
    DXWaveList1.reset();
    DXSpriteEngine.reset();
    DXInput.reset();
    DXTimer.reset();
    DXImageList.reset();
}

// With bottom 100 and a picture 150 high, Y becomes -250 and the lower edge lies at -250 + 150 =
// -100.
TBack* TForm1::CreateLayer(std::string_view imageName, std::int32_t bottom, std::int32_t z)
{
    auto* layer = TSprite::Create<TBack>(&DXSpriteEngine->Engine());
    layer->SetMapSize(25, 1);
    layer->Image = &DXImageList->Items().Find(imageName);
    // Each layer's bottom edge at its own height whatever its picture's height.
    layer->Y = -layer->Image->Height() - bottom;
    layer->SetZ(z);
    layer->Tile = false;
    return layer;
}

void TForm1::FormCreate(TComponent*)
{
    Back3 = CreateLayer("Landschaft Level 3", 120, -3);
    Back2 = CreateLayer("Landschaft Level 2", 100, -2);
    Back1 = CreateLayer("Landschaft Level 1", 0, -1);
    DXSpriteEngine->Engine().Y = 480.0;
    TWaveCollectionItem& motor = DXWaveList1->Items().Find("motor");
    motor.Play(false);
    // Matches the starting speed set in DXDrawInitialize: Advance computes 1.0 * 5000 + 5000 =
    // 10000, so the pitch does not jump on the first tick.
    motor.SetFrequency(10000);
}

void TForm1::FormKeyDown(TComponent*, std::uint16_t& key, TShiftState)
{
    if (key == 27)
        Close();
}

void TForm1::DXDrawInitialize(TComponent*)
{
    Player = TSprite::Create<TPlayer>(&DXSpriteEngine->Engine());
    // Advance reaches input, sounds and layers through Form, so it must be set before the first
    // move.
    Player->Form = this;
    Player->Image = &DXImageList->Items().Find("Fokker 1 1");
    Player->X = 270.0;
    Player->Y = -200.0;
    Player->Alpha = 255;
    Player->Width = Player->Image->Width();
    Player->Height = Player->Image->Height();
    Player->Speed = 1.0;
    // MaxSpeed is a soft limit: above it Advance takes off 0.003 a tick, less than the 0.01 a
    // steep dive can add. MinSpeed is enforced at once.
    Player->MaxSpeed = 1.5;
    Player->MinSpeed = 0.5;
}

void TForm1::DXTimerTimer(TComponent*, std::int32_t)
{
    // Without an open display there is no aircraft and no back surface: no tick can run.
    if (!Player || !DXDraw->Initialized())
        return;
    ClearBack();
    MoveAll();
    DXSpriteEngine->Draw();
    CountDownGun();
    DrawOverlayAndFlip();
}

// Must make the same state-changing calls in the same order as DXTimerTimer, or stepped and timed
// flights drift apart. It has no check of its own for a missing aircraft.
void TForm1::Step()
{
    MoveAll();
    CountDownGun();
}

void TForm1::ShowFrame()
{
    ClearBack();
    DXSpriteEngine->Draw();
    DrawOverlayAndFlip();
}

void TForm1::ClearBack()
{
    TDirectDrawSurface& back = *DXDraw->BackSurface();
    back.Fill(back.MatchColor(SkyColor));
}

void TForm1::MoveAll()
{
    // Input comes first so that Advance sees this tick's keys; dead sprites go last so that they
    // are neither drawn nor captured.
    DXInput->Update();
    DXSpriteEngine->Move(1);
    DXSpriteEngine->RemoveDead();
}

void TForm1::CountDownGun()
{
    // Fire sets 11 during the move and this makes it 10 in the same tick, so a held button fires
    // every 11th tick.
    if (Player->FireDelay > 0)
        Player->FireDelay = Player->FireDelay - 1;
}

void TForm1::DrawOverlayAndFlip()
{
    const TOverlayValues values{Player->X,
                                Player->Y,
                                Player->Angle,
                                Player->Speed,
                                DXSpriteEngine->Engine().X,
                                DXSpriteEngine->Engine().Y};
    const TKeyboard& keyboard = *DXInput->Keyboard;
    // The callback holds keyboard by reference and must not be kept beyond this call.
    DrawStatusOverlay(
        DXDraw->BackSurface()->Canvas(), values,
        [&keyboard](int code) { return keyboard.KeyPressed(code); }, DecimalSeparator);
    DXDraw->Flip();
}
