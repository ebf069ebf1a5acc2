// The game's life from the form's creation to its end: what exists after loading, the display's
// opening with the aircraft made before the picture surfaces, the first tick after the aircraft,
// the steps of one tick in their order, Escape, and the shutdown order.
#include "GameRig.h"

#include "core/PixelFormat.h"
#include "platform/DirectSoundBuffer.h"
#include "run/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace gamerig;

namespace {

const char* NoticeName(TDXDrawNotifyType n)
{
    static const char* names[] = {"dnDestroying",        "dnInitializing", "dnInitialize",
                                  "dnInitializeSurface", "dnFinalize",     "dnFinalizeSurface",
                                  "dnRestore",           "dnSurfaceSize"};
    return names[n];
}

const char* SoundNoticeName(TDXSoundNotifyType n)
{
    static const char* names[] = {"snDestroying", "snInitializing", "snInitialize", "snFinalize",
                                  "snRestore"};
    return names[n];
}

// A sprite that tells when it is moved, painted and freed.
class TProbe : public TSprite {
public:
    std::function<void()> OnAdvance, OnPaint, OnFree;
    ~TProbe() override
    {
        if (OnFree)
            OnFree();
    }
    void Advance(std::int32_t) override
    {
        if (OnAdvance)
            OnAdvance();
    }
    void Paint() override
    {
        if (OnPaint)
            OnPaint();
    }
};

std::uint32_t PixelAt(const TDirectDrawSurface& s, int x, int y)
{
    const TPixelView v = s.View();
    std::uint32_t p = 0;
    std::memcpy(&p, v.Bits + static_cast<std::ptrdiff_t>(y) * v.Pitch + x * 4, 4);
    return p;
}

// Every pixel of the rectangle has the value.
bool AllPixels(const TDirectDrawSurface& s, int left, int top, int right, int bottom,
               std::uint32_t value)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (PixelAt(s, x, y) != value)
                return false;
    return true;
}

bool AnyRed(const std::vector<std::uint8_t>& rgb, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
            if (rgb[i] == 255 && rgb[i + 1] == 0 && rgb[i + 2] == 0)
                return true;
        }
    return false;
}

std::ptrdiff_t Position(const std::vector<std::string>& log, const std::string& entry)
{
    const auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : it - log.begin();
}

} // namespace

TEST(StartUp, AfterCreationTheLayersExistAndTheWindowIsHidden)
{
    TGameRig rig(true);
    TForm1& form = *rig.form;
    EXPECT_EQ(rig.application.MainForm(), &form);
    ASSERT_NE(form.Back1, nullptr);
    ASSERT_NE(form.Back2, nullptr);
    ASSERT_NE(form.Back3, nullptr);
    EXPECT_EQ(form.Player, nullptr);
    EXPECT_EQ(rig.Engine().SpriteCount(), 3);
    EXPECT_EQ(rig.Engine().Y, 480.0);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(rig.window.Visible());
    EXPECT_FALSE(form.DXDraw->Initialized());
    EXPECT_EQ(form.DXDraw->BackSurface(), nullptr);
    EXPECT_EQ(rig.Engine().Surface(), nullptr);
    EXPECT_FALSE(form.DXImageList->Items().Find("Fokker 1 1").Initialized());
    // The timer already holds the idle hook; the sound device is open.
    EXPECT_TRUE(rig.application.HasIdleHook());
    EXPECT_TRUE(form.DXTimer->Enabled());
    EXPECT_EQ(form.DXTimer->Interval(), 5);
    ASSERT_TRUE(form.DXSound->Initialized());
    // The engine sound runs before the window is shown, at its recorded rate.
    TWaveCollectionItem& motor = rig.Wave("motor");
    EXPECT_EQ(motor.Frequency(), 10000);
    ASSERT_NE(motor.Buffer(), nullptr);
    EXPECT_TRUE(motor.Buffer()->Playing());
    EXPECT_EQ(motor.Buffer()->Frequency(), 10000);
    EXPECT_TRUE(rig.Wave("mg").PlayBuffers().empty());
    EXPECT_EQ(rig.window.PresentCount(), 0);
}

TEST(StartUp, WithoutASoundDeviceTheGameStillStarts)
{
    TGameRig rig(false);
    EXPECT_FALSE(rig.form->DXSound->Initialized());
    EXPECT_EQ(rig.Wave("motor").Frequency(), 10000);
    rig.Start();
    rig.Hold({VkSpace});
    rig.Ticks(3);
    EXPECT_EQ(rig.Bullets().size(), 1u);
    EXPECT_EQ(rig.Player().X, 273.0);
}

// The display opens on the first showing: the engine binds the back surface and the image list
// marks its items usable, then DXDrawInitialize makes the aircraft from the item's name and size
// only, and the picture surfaces come last, with dnRestore.
TEST(StartUp, ShowingOpensTheDisplayAndMakesTheAircraftBeforeThePatterns)
{
    TGameRig rig;
    TForm1& form = *rig.form;
    TPictureCollectionItem& fokker = form.DXImageList->Items().Find("Fokker 1 1");
    std::vector<std::string> log;
    auto state = [&] {
        return std::string(rig.Engine().Surface() ? "bound" : "unbound") +
               (fokker.Initialized() ? " usable" : " unusable") + " patterns " +
               std::to_string(fokker.PatternCount());
    };
    int key = 0;
    // Registered last, so it hears every notice before the form's lists act on it.
    form.DXDraw->RegisterNotifyEvent(&key, [&](TDXDraw&, TDXDrawNotifyType n) {
        log.push_back(std::string(NoticeName(n)) + ": " + state());
    });
    log.clear();
    const auto initialize = form.DXDraw->OnInitialize;
    ASSERT_TRUE(initialize);
    form.DXDraw->OnInitialize = [&](TComponent* sender) {
        log.push_back("DXDrawInitialize: " + state() + (form.Player ? " player" : " no player"));
        EXPECT_EQ(rig.Engine().Surface(), form.DXDraw->BackSurface());
        EXPECT_EQ(rig.Engine().Width, 640);
        EXPECT_EQ(rig.Engine().Height, 480);
        EXPECT_TRUE(fokker.Surfaces().empty());
        initialize(sender);
        ASSERT_NE(form.Player, nullptr);
        EXPECT_EQ(form.Player->Image, &fokker);
        EXPECT_EQ(form.Player->Width, 16);
        EXPECT_EQ(form.Player->Height, 16);
        EXPECT_EQ(fokker.PatternCount(), 0);
    };
    form.Show();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "dnInitializing: unbound unusable patterns 0",
                       "dnSurfaceSize: unbound unusable patterns 0",
                       "dnInitialize: unbound unusable patterns 0",
                       "DXDrawInitialize: bound usable patterns 0 no player",
                       "dnInitializeSurface: bound usable patterns 0",
                       "dnRestore: bound usable patterns 0",
                   }));
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(rig.window.Visible());
    EXPECT_TRUE(form.DXDraw->Initialized());
    ASSERT_NE(form.DXDraw->BackSurface(), nullptr);
    EXPECT_EQ(form.DXDraw->BackSurface()->Width(), 640);
    EXPECT_EQ(form.DXDraw->BackSurface()->Height(), 480);
    EXPECT_EQ(fokker.PatternCount(), 1);
    EXPECT_FALSE(fokker.Surfaces().empty());
    for (const char* name :
         {"Himmel", "Schuss", "Landschaft Level 3", "Landschaft Level 2", "Landschaft Level 1"})
        EXPECT_FALSE(form.DXImageList->Items().Find(name).Surfaces().empty()) << name;
    EXPECT_EQ(rig.Engine().SpriteCount(), 4);
    EXPECT_EQ(rig.window.PresentCount(), 0); // no tick yet

    // Showing again does not open the display again.
    log.clear();
    form.Hide();
    form.Show();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rig.Engine().SpriteCount(), 4);
    form.DXDraw->UnRegisterNotifyEvent(&key);
}

// The whole program through its entry: the first tick comes after the aircraft and the
// restore pass, Escape ends the loop with no tick after it, and the form goes in its order:
// the window and the display first, then the display control, then the components in reverse
// order of creation, the sprites with the engine.
TEST(StartUp, WholeRunFromEntryToShutdown)
{
    // Every idle call ticks.
    THeadlessPlatform headless({.ClockStepPerRead = 5, .Sound = true});
    THeadlessWindow& window = headless.Window;
    THeadlessInput& input = headless.Input;
    TApplication application(headless.Platform());
    std::vector<std::string> log;
    TForm1* form = nullptr;
    int ticks = 0;
    int drawKey = 0, soundKey = 0;
    std::vector<std::string> freedStates;

    auto probeUnder = [&](TSprite* parent, const std::string& name) {
        auto* probe = TSprite::Create<TProbe>(parent);
        probe->OnFree = [&, name] {
            log.push_back("freed " + name);
            // Freed with the engine: the display control, the sound device and the sound list are
            // gone, the input, timer and image list are still there, detached from the display.
            freedStates.push_back(
                std::string(form->DXDraw ? "draw " : "") + (form->DXSound ? "sound " : "") +
                (form->DXWaveList1 ? "waves " : "") + (form->DXSpriteEngine ? "engine " : "") +
                (form->DXInput ? "input " : "") + (form->DXTimer ? "timer " : "") +
                (form->DXImageList ? "images " : "") + (application.HasIdleHook() ? "hook " : "") +
                (form->DXImageList && form->DXImageList->DXDraw() ? "attached" : "detached"));
        };
    };

    const int code = RunVolantis(application, [&](TForm1& f) {
        form = &f;
        EXPECT_EQ(application.Title, "Volantis");
        EXPECT_EQ(f.Player, nullptr);
        EXPECT_FALSE(f.Visible());
        f.DXDraw->RegisterNotifyEvent(&drawKey, [&](TDXDraw&, TDXDrawNotifyType n) {
            if (n == dnFinalizeSurface)
                log.push_back(std::string("window ") + (window.Visible() ? "visible" : "hidden"));
            if (n == dnFinalize)
                log.push_back(std::string("engine ") +
                              (f.DXSpriteEngine->Engine().Surface() ? "bound" : "unbound"));
            if (n != dnSurfaceSize)
                log.push_back(NoticeName(n));
        });
        f.DXSound->RegisterNotifyEvent(&soundKey, [&](TDXSound&, TDXSoundNotifyType n) {
            if (n == snFinalize || n == snDestroying)
                log.push_back(SoundNoticeName(n));
        });
        const auto initialize = f.DXDraw->OnInitialize;
        f.DXDraw->OnInitialize = [&, initialize](TComponent* sender) {
            log.push_back("DXDrawInitialize");
            initialize(sender);
        };
        const auto onKey = f.OnKeyDown;
        f.OnKeyDown = [&, onKey](TComponent* sender, std::uint16_t& key, TShiftState shift) {
            log.push_back("key " + std::to_string(key));
            onKey(sender, key, shift);
        };
        const auto timer = f.DXTimer->OnTimer;
        f.DXTimer->OnTimer = [&, timer](TComponent* sender, std::int32_t lag) {
            ++ticks;
            log.push_back("tick " + std::to_string(ticks));
            EXPECT_NE(f.Player, nullptr);
            EXPECT_TRUE(f.DXDraw->Initialized());
            timer(sender, lag);
        };
        input.SetKey(VkSpace, true);
        f.DXTimer->AfterTimer = [&] {
            if (ticks < 3)
                return;
            TSprite& root = f.DXSpriteEngine->Engine();
            probeUnder(f.Back3, "under Back3");
            probeUnder(f.Back2, "under Back2");
            probeUnder(f.Back1, "under Back1");
            probeUnder(f.Player, "under Player");
            ASSERT_EQ(root.ChildCount(), 5); // three layers, the aircraft, one bullet
            probeUnder(root.Children(4), "under the bullet");
            probeUnder(&root, "under the root");
            window.PushEvent({TWindowEvent::Kind::KeyDown, VkEscape, 0});
        };
    });

    EXPECT_EQ(code, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(application.HasIdleHook());
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(window.PresentCount(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "dnInitializing",
                       "dnInitialize",
                       "DXDrawInitialize",
                       "dnInitializeSurface",
                       "dnRestore",
                       "tick 1",
                       "tick 2",
                       "tick 3",
                       "key 27",
                       "window hidden",
                       "dnFinalizeSurface",
                       "engine bound", // this listener hears dnFinalize before the engine
                       "dnFinalize",
                       "dnDestroying",
                       "snFinalize",
                       "snDestroying",
                       "freed under the root", // the newest sprite first
                       "freed under the bullet",
                       "freed under Player",
                       "freed under Back1",
                       "freed under Back2",
                       "freed under Back3",
                   }));
    ASSERT_EQ(freedStates.size(), 6u);
    for (const std::string& s : freedStates)
        EXPECT_EQ(s, "input timer images hook detached");
    EXPECT_GE(Position(log, "dnRestore"), 0);
    EXPECT_LT(Position(log, "dnRestore"), Position(log, "tick 1"));
}

// One tick: clear, read input, move, remove the dead, draw, count the gun delay down, print the
// overlay, copy to the window.
TEST(FrameTick, StepsRunInTheirOrder)
{
    TGameRig rig;
    rig.Start();
    TForm1& form = *rig.form;
    rig.Tick(); // a frame with the overlay on it
    TDirectDrawSurface& back = *form.DXDraw->BackSurface();
    ASSERT_EQ(back.Format().BytesPerPixel(), 4);
    const std::uint32_t sky = back.MatchColor(SkyColor);
    ASSERT_TRUE(AnyRed(rig.window.FrameRGB(), 0, 0, 320, 180));

    auto* probe = TSprite::Create<TProbe>(&rig.Engine());
    probe->SetZ(100); // painted after every other sprite
    probe->X = 0;
    probe->Y = -480; // screen (0, 0)
    probe->Width = 1;
    probe->Height = 1;
    // A bullet that leaves the bounds in this tick's move.
    auto* dying = TSprite::Create<TBullet>(&rig.Engine());
    dying->X = 4999;
    dying->Y = -100;
    dying->Speed = 6;
    dying->Image = &form.DXImageList->Items().Find("Schuss");
    dying->Width = dying->Height = 2;

    std::vector<std::string> log;
    const int presents = rig.window.PresentCount();
    probe->OnAdvance = [&] {
        log.push_back("move");
        // Cleared to the sky: the last frame's overlay and sprites are gone.
        EXPECT_TRUE(AllPixels(back, 0, 0, 640, 480, sky));
        // The input was read before the move.
        EXPECT_TRUE(form.DXInput->States.Contains(stButton1));
        EXPECT_EQ(rig.window.PresentCount(), presents);
    };
    probe->OnPaint = [&] {
        log.push_back("draw");
        // The dead bullet was freed before the drawing pass.
        EXPECT_TRUE(rig.Engine().DeadList().empty());
        for (int i = 0; i < rig.Engine().ChildCount(); ++i)
            EXPECT_NE(rig.Engine().Children(i), static_cast<TSprite*>(dying));
        // The gun fired in the move; its delay is not counted down yet.
        EXPECT_EQ(form.Player->FireDelay, 11);
        // No overlay yet: the text rows are still sky.
        EXPECT_TRUE(AllPixels(back, 0, 0, 320, 180, sky));
        EXPECT_EQ(rig.window.PresentCount(), presents);
    };
    rig.Hold({VkSpace});
    rig.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"move", "draw"}));
    EXPECT_EQ(form.Player->FireDelay, 10);
    EXPECT_EQ(rig.window.PresentCount(), presents + 1);
    // The frame in the window carries the overlay, printed after the sprites.
    EXPECT_TRUE(AnyRed(rig.window.FrameRGB(), 0, 0, 320, 180));
    EXPECT_EQ(rig.Bullets().size(), 1u); // the new shot only
}

TEST(FrameTick, GunDelayCountsDownToZeroAndStops)
{
    TGameRig rig;
    rig.Start();
    TPlayer& p = rig.Player();
    rig.Hold({VkSpace});
    rig.Tick();
    rig.Hold({});
    for (int expected = 9; expected >= 0; --expected) {
        rig.Tick();
        ASSERT_EQ(p.FireDelay, expected);
    }
    rig.Ticks(5);
    EXPECT_EQ(p.FireDelay, 0);
    p.FireDelay = -3; // below zero it is left alone
    rig.Tick();
    EXPECT_EQ(p.FireDelay, -3);
}

// Escape closes the main window whatever Shift holds; no other key does anything.
TEST(Escape, ClosesWhateverShiftSaysAndOtherKeysDoNothing)
{
    struct Case {
        std::uint16_t Key;
        TShiftState Shift;
        bool Closes;
    };
    const Case cases[] = {
        {27, 0, true},  {27, 1, true},   {27, 2, true},        {27, 4, true},   {27, 0xFF, true},
        {13, 0, false}, {32, 0, false},  {0, 0, false},        {283, 0, false}, {0x1B00, 0, false},
        {81, 2, false}, {115, 4, false}, {65535, 0xFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Key) + " shift " + std::to_string(c.Shift));
        TGameRig rig;
        rig.Start();
        rig.window.PushEvent({TWindowEvent::Kind::KeyDown, c.Key, c.Shift});
        ASSERT_TRUE(rig.application.HandleMessage());
        EXPECT_EQ(rig.application.Terminated(), c.Closes);
        EXPECT_EQ(rig.form->Visible(), !c.Closes);
        EXPECT_TRUE(rig.window.Errors().empty());

        // Called directly, the handler leaves the key as it was.
        TGameRig direct;
        direct.Start();
        std::uint16_t key = c.Key;
        direct.form->FormKeyDown(direct.form.get(), key, c.Shift);
        EXPECT_EQ(key, c.Key);
        EXPECT_EQ(direct.application.Terminated(), c.Closes);
    }
}
