#include "game/Form1.h"

#include "platform/Application.h"

TForm1::TForm1(TApplication& application) : TDXForm(application)
{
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

    ApplyStoredSettings();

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

void TForm1::ApplyStoredSettings()
{
    Caption = "Volantis ALPHA !!!";
    Left = 353;
    Top = 189;
    ClientWidth = 640;
    ClientHeight = 480;
    BorderStyle = bsSingle;
    OnCreate = [this](TComponent* sender) { FormCreate(sender); };
    OnKeyDown = [this](TComponent* sender, std::uint16_t& key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };

    DXDraw->Width = 640;
    DXDraw->Height = 480;
    DXDraw->Options = DXDrawOption(doAllowReboot) | DXDrawOption(doCenter) | DXDrawOption(doFlip) |
                      DXDrawOption(doRetainedMode) | DXDrawOption(doSelectDriver);
    DXDraw->OnInitialize = [this](TComponent* sender) { DXDrawInitialize(sender); };

    DXTimer->SetInterval(5);
    DXTimer->OnTimer = [this](TComponent* sender, std::int32_t lag) { DXTimerTimer(sender, lag); };

    DXImageList->SetDXDraw(DXDraw.get());
    DXSpriteEngine->SetDXDraw(DXDraw.get());
    DXWaveList1->SetDXSound(DXSound.get());
}

TForm1::~TForm1()
{
    // The window goes first (the display closes), then the display control, then the other
    // components in reverse order of creation.
    DestroyHandle();
    DXDraw.reset();
    DXSound.reset();
    DXWaveList1.reset();
    DXSpriteEngine.reset();
    DXInput.reset();
    DXTimer.reset();
    DXImageList.reset();
}

void TForm1::FormCreate(TComponent*) {}

void TForm1::FormKeyDown(TComponent*, std::uint16_t& key, TShiftState)
{
    if (key == 27)
        Close();
}

void TForm1::DXDrawInitialize(TComponent*) {}

void TForm1::DXTimerTimer(TComponent*, std::int32_t)
{
    TDirectDrawSurface* back = DXDraw->BackSurface();
    if (back)
        back->Fill(back->MatchColor(SkyColor));
    DXInput->Update();
    DXSpriteEngine->Move(1);
    DXSpriteEngine->RemoveDead();
    DXSpriteEngine->Draw();
    DXDraw->Flip();
}
