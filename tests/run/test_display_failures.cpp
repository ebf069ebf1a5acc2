// The display failing to open, through the real form and the program's entry: the error box
// tells why, no tick runs without an aircraft and an open display, and the program ends.
#include "game/GameRig.h"

#include "run/GameRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace gamerig;

namespace {

// A window backend whose window is never made (the system refused it); everything else is the
// headless window's.
class TUnmadeWindow final : public TWindowBackend {
public:
    THeadlessWindow Inner;

    TPixelFormat DesktopFormat() const override { return Inner.DesktopFormat(); }
    void CreateWindow(const TWindowSettings&) override {}
    void ShowWindow() override { Inner.ShowWindow(); }
    void HideWindow() override { Inner.HideWindow(); }
    void DestroyWindow() override {}
    bool WindowCreated() const override { return false; }
    bool PollEvent(TWindowEvent& event) override { return Inner.PollEvent(event); }
    void WaitEvent() override { Inner.WaitEvent(); }
    bool WaitEventFor(std::chrono::nanoseconds t) override { return Inner.WaitEventFor(t); }
    bool IsForeground() const override { return Inner.IsForeground(); }
    bool Present(const TPixelView& frame) override { return Inner.Present(frame); }
    void ShowError(std::string_view caption, std::string_view text) override
    {
        Inner.ShowError(caption, text);
    }
};

// What a run showed: the exit code, the timer calls and the ticks among them that did their work
// (read the input or presented a frame), and the form as the 20th timer call left it.
struct TRunSeen {
    int Code = -1;
    int TimerCalls = 0;
    int TicksThatRan = 0;
    bool PlayerMade = false;
    double PlayerX = -1;
    bool DisplayOpen = true;
    bool EngineBound = true;
};

// Runs the program through its entry on the given window with Space held and every idle call a
// timer call, closing the window after 20 of them; the error box texts come back.
TRunSeen RunTwentyTimerCalls(TWindowBackend& window, THeadlessWindow& frames,
                             const TForm1Data& data, std::vector<std::string>& errors)
{
    TSimulatedClock clock(0, 5);
    THeadlessInput input;
    const auto sound = TSoundBackend::CreateNone();
    TPlatform platform;
    platform.Window = &window;
    platform.Clock = &clock;
    platform.Input = &input;
    platform.Sound = sound.get();
    TApplication application(platform);
    input.SetKey(VkSpace, true);
    TRunSeen seen;
    testing::internal::CaptureStderr();
    seen.Code = RunVolantis(
        application,
        [&](TForm1& form) {
            const auto tick = form.DXTimer->OnTimer;
            form.DXTimer->OnTimer = [&, tick](TComponent* sender, std::int32_t lag) {
                const int presents = frames.PresentCount();
                tick(sender, lag);
                if (!form.DXInput->States.Empty() || frames.PresentCount() != presents)
                    ++seen.TicksThatRan;
            };
            form.DXTimer->AfterTimer = [&] {
                if (++seen.TimerCalls != 20)
                    return;
                seen.PlayerMade = form.Player != nullptr;
                seen.PlayerX = form.Player ? form.Player->X : -1;
                seen.DisplayOpen = form.DXDraw->Initialized();
                seen.EngineBound = form.DXSpriteEngine->Engine().Surface() != nullptr;
                frames.PushEvent({TWindowEvent::Kind::Close, 0, 0});
            };
        },
        data);
    testing::internal::GetCapturedStderr();
    errors = frames.Errors();
    return seen;
}

} // namespace

// A window that cannot be made ("Primary Surface cannot be made"), a DXDrawInitialize that fails
// after making the aircraft (its picture's item is missing, so the display closes again and the
// aircraft it left behind is never moved), and an open display without the handler that makes
// the aircraft: no tick runs in any of them.
TEST(DisplayFailure, NoTickRunsWithoutAnAircraftAndAnOpenDisplay)
{
    struct Case {
        const char* Name;
        bool WindowMade;
        std::string From, To; // a change to the stored settings
        std::vector<std::string> Errors;
        bool PlayerMade, DisplayOpen;
    };
    const Case cases[] = {
        {"no window", false, "", "", {"Primary Surface cannot be made."}, false, false},
        {"failing DXDrawInitialize",
         true,
         "Name = 'Fokker 1 1'",
         "Name = 'Fokker X'",
         {"Image 'Fokker 1 1' not found."},
         true,
         false},
        {"no OnInitialize", true, "OnInitialize = DXDrawInitialize", "", {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm1Data data = TForm1Data::Embedded();
        std::string text(data.SettingsText);
        if (!c.From.empty()) {
            const auto at = text.find(c.From);
            ASSERT_NE(at, std::string::npos) << c.From;
            text.replace(at, c.From.size(), c.To);
        }
        data.SettingsText = text;
        TUnmadeWindow unmade;
        THeadlessWindow made;
        TWindowBackend& window = c.WindowMade ? static_cast<TWindowBackend&>(made) : unmade;
        THeadlessWindow& frames = c.WindowMade ? made : unmade.Inner;
        std::vector<std::string> errors;
        const auto seen = RunTwentyTimerCalls(window, frames, data, errors);
        EXPECT_EQ(errors, c.Errors);
        EXPECT_EQ(seen.TicksThatRan, 0);
        EXPECT_EQ(frames.PresentCount(), 0);
        // Without its display the program ends after the error box with exit code 1 and never
        // enters the loop (which would wait for ever with nothing to show); with it the loop goes
        // on until the window is closed.
        if (!c.DisplayOpen) {
            EXPECT_EQ(seen.Code, 1);
            EXPECT_EQ(seen.TimerCalls, 0);
            continue;
        }
        EXPECT_EQ(seen.Code, 0);
        ASSERT_EQ(seen.TimerCalls, 20);
        EXPECT_EQ(seen.PlayerMade, c.PlayerMade);
        if (c.PlayerMade) {
            EXPECT_EQ(seen.PlayerX, 0.0) << "the aircraft moved, or got its start values";
        }
        EXPECT_EQ(seen.DisplayOpen, c.DisplayOpen);
        EXPECT_EQ(seen.EngineBound, c.DisplayOpen);
    }
}
