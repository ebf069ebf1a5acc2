// The whole game on the headless backends, shown and ticked by hand: the real form, its seven
// components and its tick, with the keys, stick and buttons held as a test says.
#pragma once

#include "game/Back.h"
#include "game/Bullet.h"
#include "game/Form1.h"
#include "game/Player.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace gamerig {

// Virtual-key codes the game listens to.
enum : int {
    VkSpace = 32,
    VkLeft = 37,
    VkRight = 39,
    VkH = 72,
    VkL = 76,
    VkZ = 90,
    VkNumpad4 = 100,
    VkNumpad6 = 102,
    VkAdd = 107,
    VkSubtract = 109,
    VkEscape = 27,
};

// Rounding to the nearest integer with halves to even, as the game rounds.
inline std::int64_t RoundEven(double v)
{
    const double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return static_cast<std::int64_t>(2 * std::round(v / 2));
    return static_cast<std::int64_t>(r);
}

struct TGameRig {
    // inputBackend, when given, takes the place of the scripted input.
    explicit TGameRig(bool withSound = false, const TForm1Data& data = TForm1Data::Embedded(),
                      TInputBackend* inputBackend = nullptr)
        : headless({.Sound = withSound}), application(PlatformWith(headless, inputBackend)),
          form(std::make_unique<TForm1>(application, data))
    {
    }
    static TPlatform PlatformWith(THeadlessPlatform& headless, TInputBackend* inputBackend)
    {
        TPlatform platform = headless.Platform();
        if (inputBackend)
            platform.Input = inputBackend;
        return platform;
    }

    THeadlessPlatform headless;
    THeadlessWindow& window = headless.Window;
    THeadlessInput& input = headless.Input;
    TSimulatedClock& clock = headless.Clock;
    TApplication application;
    std::unique_ptr<TForm1> form;

    // Shows the window, which opens the display and creates the aircraft.
    TGameRig& Start()
    {
        form->Show();
        return *this;
    }

    TPlayer& Player() const { return *form->Player; }
    TSpriteEngine& Engine() const { return form->DXSpriteEngine->Engine(); }
    TWaveCollectionItem& Wave(const char* name) const
    {
        return form->DXWaveList1->Items().Find(name);
    }

    // Exactly these keys down from now on (the stick and buttons stay as they are).
    void Hold(std::initializer_list<int> codes)
    {
        input.ReleaseKeys();
        for (int code : codes)
            input.SetKey(code, true);
    }

    void Tick() { form->DXTimerTimer(form.get(), 1); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    // The bullets under the engine's root, oldest first.
    std::vector<TBullet*> Bullets() const
    {
        std::vector<TBullet*> bullets;
        const TSpriteEngine& engine = Engine();
        for (int i = 0; i < engine.ChildCount(); ++i)
            if (auto* b = dynamic_cast<TBullet*>(engine.Children(i)))
                bullets.push_back(b);
        return bullets;
    }
};

// The game shown and driven through its message loop, every tick counted; the clock moves only
// when a test moves it.
struct TLoopRig : TGameRig {
    int Ticks = 0;

    explicit TLoopRig(bool withSound = false, TInputBackend* inputBackend = nullptr)
        : TGameRig(withSound, TForm1Data::Embedded(), inputBackend)
    {
        Start();
        form->DXTimer->AfterTimer = [this] { ++Ticks; };
    }
    // One event handled by the loop.
    void Send(TWindowEvent::Kind kind, std::uint16_t key = 0, TShiftState shift = 0)
    {
        window.PushEvent({kind, key, shift});
        EXPECT_TRUE(application.HandleMessage()) << "the event was not handled";
    }
    // The clock moved, then one idle call of the loop.
    void IdleAfter(std::uint32_t ms)
    {
        clock.Advance(ms);
        application.Idle();
    }
};

} // namespace gamerig
