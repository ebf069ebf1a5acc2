#include "core/Exception.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DXDraw.h"
#include "platform/DXForm.h"
#include "platform/DXTimer.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
const char* NoticeName(TDXDrawNotifyType n)
{
    static const char* names[] = {"Destroying",        "Initializing", "Initialize",
                                  "InitializeSurface", "Finalize",     "FinalizeSurface",
                                  "Restore",           "SurfaceSize"};
    return names[n];
}

struct Headless : ::testing::Test {
    THeadlessWindow window{32};
    TSimulatedClock clock{1000};
    TPlatform platform{&window, &clock, nullptr, nullptr};
    TApplication application{platform};
    std::vector<std::string> log;

    void Listen(TDXDraw& draw, const void* key, const std::string& who)
    {
        draw.RegisterNotifyEvent(key, [this, who](TDXDraw&, TDXDrawNotifyType n) {
            log.push_back(who + ":" + NoticeName(n));
        });
    }
};
} // namespace

TEST_F(Headless, NoticesGoNewestFirstAndRegistrationAnnouncesState)
{
    TDXForm form(application);
    TDXDraw draw(&form);
    draw.Width = 640;
    draw.Height = 480;
    int a = 0, b = 0;
    Listen(draw, &a, "first");
    Listen(draw, &b, "second");
    EXPECT_EQ(log, (std::vector<std::string>{"first:SurfaceSize", "second:SurfaceSize"}));
    draw.OnInitialize = [&](TComponent*) { log.push_back("OnInitialize"); };
    draw.Loaded();
    log.clear();
    form.Show(); // the first showing opens the display
    ASSERT_TRUE(draw.Initialized());
    EXPECT_EQ(log, (std::vector<std::string>{
                       "second:Initializing", "first:Initializing", "second:SurfaceSize",
                       "first:SurfaceSize", "second:Initialize", "first:Initialize", "OnInitialize",
                       "second:InitializeSurface", "first:InitializeSurface", "second:Restore",
                       "first:Restore"}));

    log.clear();
    int late = 0;
    Listen(draw, &late, "late");
    EXPECT_EQ(log,
              (std::vector<std::string>{"late:SurfaceSize", "late:Initialize", "late:Restore"}));
    log.clear();
    draw.UnRegisterNotifyEvent(&late);
    EXPECT_EQ(log, (std::vector<std::string>{"late:Finalize"}));

    log.clear();
    form.DestroyHandle();
    EXPECT_FALSE(draw.Initialized());
    EXPECT_EQ(log, (std::vector<std::string>{"second:FinalizeSurface", "first:FinalizeSurface",
                                             "second:Finalize", "first:Finalize"}));
}

TEST_F(Headless, DisplayOpensOnlyOnTheFirstShowing)
{
    TDXForm form(application);
    TDXDraw draw(&form);
    draw.Width = 64;
    draw.Height = 48;
    draw.Loaded();
    int opened = 0;
    draw.OnInitialize = [&](TComponent*) { ++opened; };
    form.Show();
    form.Hide();
    form.Show();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(draw.BackSurface()->Width(), 64);
}

TEST_F(Headless, ClosedDisplayMatchesNothingAndFlipsNothing)
{
    TDXForm form(application);
    TDXDraw draw(&form);
    EXPECT_EQ(draw.BackSurface(), nullptr);
    draw.Flip();
    EXPECT_EQ(window.PresentCount(), 0);
}

TEST_F(Headless, ErrorBoxAppendsAFullStopAfterLettersOnly)
{
    EXPECT_EQ(TApplication::ErrorBoxText("Image 'x' not found"), "Image 'x' not found.");
    EXPECT_EQ(TApplication::ErrorBoxText("Bitcount in invalid (7)"), "Bitcount in invalid (7)");
    EXPECT_EQ(TApplication::ErrorBoxText("done."), "done.");
    EXPECT_EQ(TApplication::ErrorBoxText("a/"), "a/.");
    EXPECT_EQ(TApplication::ErrorBoxText("a-"), "a-");
    EXPECT_EQ(TApplication::ErrorBoxText(""), "");
}

namespace {
struct TimerFixture : Headless {
    std::unique_ptr<TDXForm> form;
    std::unique_ptr<TDXTimer> timer;
    std::vector<std::uint32_t> ticks;
    std::vector<int> lags;

    void SetUp() override
    {
        form = std::make_unique<TDXForm>(application);
        timer = std::make_unique<TDXTimer>(form.get());
        timer->SetInterval(5);
        timer->OnTimer = [this](TComponent*, std::int32_t lag) {
            ticks.push_back(clock.Peek());
            lags.push_back(lag);
        };
        timer->Loaded();
    }
    void IdleAt(std::uint32_t t)
    {
        clock.Set(t);
        application.Idle();
    }
};
} // namespace

TEST_F(TimerFixture, TicksAtMostEveryIntervalAndNeverMakesUpMissedOnes)
{
    ASSERT_TRUE(application.HasIdleHook());
    IdleAt(1004); // 4 ms after start: too early
    IdleAt(1005);
    IdleAt(1009);
    IdleAt(1010);
    IdleAt(1100); // 90 ms late: one tick, lag 18
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1005, 1010, 1100}));
    EXPECT_EQ(lags, (std::vector<int>{1, 1, 18}));
}

TEST_F(TimerFixture, ClockWrapAroundDoesNoHarm)
{
    IdleAt(0xFFFFFFFDu); // far in the "past" when unsigned: a tick, previous time reset
    IdleAt(0xFFFFFFFFu); // 2 ms later: no tick
    IdleAt(2);           // 5 ms after the wrap
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{0xFFFFFFFDu, 2}));
}

TEST_F(TimerFixture, SuspendsWhileInactiveAndResumesOneIntervalAfterReactivation)
{
    IdleAt(1005);
    application.SetActive(false);
    EXPECT_FALSE(application.HasIdleHook());
    IdleAt(2000);
    EXPECT_EQ(ticks.size(), 1u);
    clock.Set(3000);
    application.SetActive(true);
    IdleAt(3004);
    IdleAt(3005);
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1005, 3005}));
}

TEST_F(TimerFixture, ErrorInATickReachesTheErrorBoxAndTicksGoOn)
{
    timer->OnTimer = [this](TComponent*, std::int32_t) {
        ticks.push_back(clock.Peek());
        throw Exception("boom");
    };
    IdleAt(1005);
    IdleAt(1010);
    EXPECT_EQ(ticks.size(), 2u);
    ASSERT_EQ(window.Errors().size(), 2u);
    EXPECT_EQ(window.Errors()[0], "boom.");
}

namespace {
// A clock whose waits take exactly as long as asked, and a window that counts how the loop
// waited on it: what a real clock and window do, without the real time.
class TWaitingClock final : public TClock {
public:
    std::uint32_t Now = 1000;
    std::vector<std::uint32_t> Waits;
    bool WakesEarly = false; // a message ends every wait at once
    std::uint32_t Milliseconds() override { return Now; }
    void WaitUntil(std::uint32_t due, TWindowBackend&) override
    {
        Waits.push_back(due);
        if (!WakesEarly && static_cast<std::int32_t>(due - Now) > 0)
            Now = due;
    }
};

class TCountingWindow final : public TWindowBackend {
public:
    THeadlessWindow Inner{32};
    int EventWaits = 0;
    TPixelFormat DesktopFormat() const override { return Inner.DesktopFormat(); }
    void CreateWindow(const TWindowSettings& s) override { Inner.CreateWindow(s); }
    void ShowWindow() override { Inner.ShowWindow(); }
    void HideWindow() override { Inner.HideWindow(); }
    void DestroyWindow() override { Inner.DestroyWindow(); }
    bool WindowCreated() const override { return Inner.WindowCreated(); }
    bool PollEvent(TWindowEvent& event) override { return Inner.PollEvent(event); }
    void WaitEvent() override { ++EventWaits; }
    bool WaitEventFor(std::chrono::nanoseconds) override { return false; }
    bool IsForeground() const override { return true; }
    bool Present(const TPixelView& frame) override { return Inner.Present(frame); }
    void ShowError(std::string_view c, std::string_view t) override { Inner.ShowError(c, t); }
};
} // namespace

// Between ticks the loop rests until the next one is due instead of calling the timer again at
// once; the rule stays: one tick per interval, none while inactive, where it waits on messages.
TEST(TimerRest, TheLoopRestsUntilTheNextTickIsDue)
{
    TCountingWindow window;
    TWaitingClock clock;
    TPlatform platform{&window, &clock, nullptr, nullptr};
    TApplication application(platform);
    TDXForm form(application);
    TDXTimer timer(&form);
    timer.SetInterval(5);
    std::vector<std::uint32_t> ticks;
    timer.OnTimer = [&](TComponent*, std::int32_t) {
        ticks.push_back(clock.Now);
        clock.Now += 2; // the tick's own work: counts towards the next interval
    };
    timer.Loaded();

    for (int i = 0; i < 4; ++i)
        application.Idle();
    // The first call finds the timer just started and rests a whole interval.
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1005, 1010, 1015}));
    EXPECT_EQ(clock.Waits, (std::vector<std::uint32_t>{1005, 1010, 1015, 1020}));
    EXPECT_EQ(window.EventWaits, 0);

    // A message wakes the loop early, at 1022 after the tick at 1020: no tick, and the rest goes
    // on to the same due time.
    clock.Waits.clear();
    clock.WakesEarly = true;
    application.Idle();
    application.Idle();
    EXPECT_EQ(ticks.back(), 1020u);
    EXPECT_EQ(clock.Now, 1022u);
    EXPECT_EQ(clock.Waits, (std::vector<std::uint32_t>{1025, 1025}));
    clock.WakesEarly = false;

    application.SetActive(false);
    clock.Waits.clear();
    application.Idle();
    application.Idle();
    EXPECT_TRUE(clock.Waits.empty()) << "no timed rest while inactive";
    EXPECT_EQ(window.EventWaits, 2);
    EXPECT_EQ(ticks.size(), 4u);
}

using FrameLoop = Headless;

// The loop turned inside out (a browser calls back once per frame): each call runs the ticks
// whose intervals came due since the last one, keeping their phase, but never more than the
// cap; a longer delay is let go, not raced through. Both loops run the same tick.
TEST_F(FrameLoop, EachFrameRunsTheTicksDueUpToTheCap)
{
    struct Case {
        std::uint32_t advance; // clock time since the last frame
        int ticks;             // ticks run in this frame
        std::int32_t lastLag;  // lag count of its last tick (0: none ran)
    };
    // Interval 5, at most 4 ticks a frame; the timer starts at 1000.
    const Case frames[] = {
        {0, 0, 0},    // nothing due yet
        {4, 0, 0},    // 1004: still nothing
        {1, 1, 1},    // 1005: one
        {17, 3, 1},   // 1022: 1010, 1015, 1020 due; the phase stays at 1020
        {3, 1, 1},    // 1025: the next one on its phase, not 1027
        {100, 4, 17}, // 1125: twenty due, four run; the rest is let go
        {5, 1, 1},    // 1130: the phase kept, no catching up
    };
    TDXForm form(application);
    TDXTimer timer(&form);
    timer.SetInterval(5);
    int ticks = 0, afterTicks = 0;
    std::int32_t lastLag = 0;
    timer.OnTimer = [&](TComponent*, std::int32_t lag) {
        ++ticks;
        lastLag = lag;
    };
    timer.AfterTimer = [&] { ++afterTicks; };
    timer.Loaded();
    for (const Case& c : frames) {
        clock.Advance(c.advance);
        ticks = 0;
        lastLag = 0;
        application.RunFrame(4);
        EXPECT_EQ(ticks, c.ticks) << "at " << clock.Peek();
        EXPECT_EQ(lastLag, c.lastLag) << "at " << clock.Peek();
    }
    EXPECT_EQ(afterTicks, 10);
}

// A frame handles the waiting messages first, and a tick that ends the program ends the frame.
TEST_F(FrameLoop, MessagesFirstAndTerminateStopsTheFrame)
{
    TDXForm form(application);
    TDXTimer timer(&form);
    timer.SetInterval(5);
    int ticks = 0;
    timer.OnTimer = [&](TComponent*, std::int32_t) {
        if (++ticks == 2)
            application.Terminate();
    };
    timer.Loaded();
    window.PushEvent({TWindowEvent::Kind::Deactivate, 0, 0});
    clock.Advance(20);
    application.RunFrame(4);
    EXPECT_FALSE(application.Active());
    EXPECT_EQ(ticks, 0) << "the timer runs only while the application is active";
    window.PushEvent({TWindowEvent::Kind::Activate, 0, 0});
    application.RunFrame(4); // the timer starts again from now
    EXPECT_EQ(ticks, 0);
    clock.Advance(20);
    application.RunFrame(4);
    EXPECT_EQ(ticks, 2) << "four were due; the second ended the program";
    EXPECT_TRUE(application.Terminated());
    clock.Advance(20);
    application.RunFrame(4);
    EXPECT_EQ(ticks, 2);
}
