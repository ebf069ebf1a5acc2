// Window events through the message loop, on the headless window: losing and regaining the
// focus stops and resumes the ticks, closing ends the loop, and an exposed window gets the back
// surface again.
#include "GameRig.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

using namespace gamerig;

namespace {
using TEventRig = TLoopRig;
} // namespace

TEST(WindowEvents, DeactivateStopsTheTicksAndActivateResumesThemOneIntervalLater)
{
    TEventRig rig;
    rig.IdleAfter(5);
    ASSERT_EQ(rig.Ticks, 1);
    EXPECT_EQ(rig.Player().X, 271.0);

    rig.Send(TWindowEvent::Kind::Deactivate);
    EXPECT_FALSE(rig.application.Active());
    for (int i = 0; i < 10; ++i)
        rig.IdleAfter(50);
    EXPECT_EQ(rig.Ticks, 1) << "ticks while the window was inactive";
    EXPECT_EQ(rig.Player().X, 271.0);

    rig.Send(TWindowEvent::Kind::Activate);
    EXPECT_TRUE(rig.application.Active());
    rig.IdleAfter(0);
    rig.IdleAfter(4);
    EXPECT_EQ(rig.Ticks, 1) << "a tick before one interval had passed since the activation";
    rig.IdleAfter(1);
    EXPECT_EQ(rig.Ticks, 2);
    EXPECT_EQ(rig.Player().X, 272.0) << "one move, none made up for the inactive time";
    rig.IdleAfter(5);
    EXPECT_EQ(rig.Ticks, 3);
}

TEST(WindowEvents, CloseHidesTheWindowAndEndsTheLoop)
{
    TEventRig rig;
    ASSERT_TRUE(rig.window.Visible());
    ASSERT_FALSE(rig.application.Terminated());
    rig.Send(TWindowEvent::Kind::Close);
    EXPECT_TRUE(rig.application.Terminated());
    EXPECT_FALSE(rig.form->Visible());
    EXPECT_FALSE(rig.window.Visible());
    EXPECT_TRUE(rig.window.Errors().empty());
}

TEST(WindowEvents, ExposeRepaintsTheBackSurfaceWithoutATick)
{
    TEventRig rig;
    rig.IdleAfter(5);
    ASSERT_EQ(rig.window.PresentCount(), 1);
    // The back surface changed since it was last shown (in the window's lent picture memory,
    // so the change is there at once; the repaint is what a real screen needs).
    TDirectDrawSurface& back = *rig.form->DXDraw->BackSurface();
    back.Fill(back.MatchColor(RGBColor(0, 0, 255)));
    const auto shown = rig.window.FrameRGB();
    ASSERT_EQ(shown.size(), std::size_t{640} * 480 * 3);

    rig.Send(TWindowEvent::Kind::Expose);
    EXPECT_EQ(rig.window.PresentCount(), 2);
    EXPECT_EQ(rig.Ticks, 1);
    EXPECT_EQ(rig.Player().X, 271.0);
    const auto rgb = rig.window.FrameRGB();
    ASSERT_EQ(rgb.size(), shown.size());
    std::size_t blue = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        blue += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 255;
    EXPECT_EQ(blue, std::size_t{640} * 480) << "pixels of the back surface in the window";
}

TEST(WindowEvents, ExposeBeforeTheDisplayOpensShowsNothing)
{
    TGameRig rig; // created, not shown: the display is closed
    rig.window.PushEvent({TWindowEvent::Kind::Expose, 0, 0});
    ASSERT_TRUE(rig.application.HandleMessage());
    EXPECT_EQ(rig.window.PresentCount(), 0);
    EXPECT_TRUE(rig.window.Errors().empty());
}
