// The pause and the screenshot keys through the message loop: P and Pause stop the ticks as
// losing the focus does and start them again one interval later, the engine loop falls silent
// meanwhile and plays on from where it stopped; F12 and Print Screen ask for a screenshot; a held
// key's repeats do nothing.
#include "game/GameRig.h"
#include "platform/DirectSoundBuffer.h"
#include "run/Pause.h"
#include "run/ProgramKeys.h"

#include <gtest/gtest.h>

using namespace gamerig;

namespace {
// Drives the pause and screenshot keys through the form's message loop and watches ticks, the
// aircraft and the engine sound. The rig adds a TPause and a screenshot counter to the loop rig
// and hooks both up with AddProgramKeys; Press then sends key-down events the way the window
// would. Tests alternate key presses with IdleAfter, which lets time pass, and compare the tick
// count before and after.
struct TPauseRig : TLoopRig {
    // The base is built before this member, so the form is already there to be handed over.
    TPause Pause{*form};
    int Screenshots = 0;

    explicit TPauseRig(bool withSound = false) : TLoopRig(withSound)
    {
        // The callback keeps this rig's address, so the rig must not move while the form can still
        // call it.
        AddProgramKeys(*form, Pause, [this] { ++Screenshots; });
    }
    void Press(std::uint16_t key, TShiftState shift = 0)
    {
        Send(TWindowEvent::Kind::KeyDown, key, shift);
    }
};
} // namespace

TEST(Pause, EitherKeyStopsTheTicksAndTheNextResumesThemOneIntervalLater)
{
    for (const std::uint16_t key : {VkP, VkPause}) {
        SCOPED_TRACE(key);
        TPauseRig rig;
        rig.IdleAfter(5);
        ASSERT_EQ(rig.Ticks, 1);

        rig.Press(key);
        EXPECT_TRUE(rig.Pause.Paused());
        for (int i = 0; i < 10; ++i)
            rig.IdleAfter(50);
        EXPECT_EQ(rig.Ticks, 1) << "ticks while paused";
        // One tick has moved the aircraft to 271 and 500 units of paused time add nothing; the
        // tick after the pause takes it to 272.
        EXPECT_EQ(rig.Player().X, 271.0);

        rig.Press(key);
        EXPECT_FALSE(rig.Pause.Paused());
        // The interval is 5 and starts afresh on going on: after 0 and 4 no tick is due, and the 1
        // after that completes it.
        rig.IdleAfter(0);
        rig.IdleAfter(4);
        EXPECT_EQ(rig.Ticks, 1) << "a tick before one interval had passed since going on";
        rig.IdleAfter(1);
        EXPECT_EQ(rig.Ticks, 2);
        EXPECT_EQ(rig.Player().X, 272.0) << "one move, none made up for the pause";
        EXPECT_FALSE(rig.application.Terminated()) << "the form's own keys still run";
    }
}

TEST(Pause, FocusComingBackDoesNotEndThePauseNorDoesThePauseEndWhileInactive)
{
    TPauseRig rig;
    rig.IdleAfter(5);
    rig.Press(VkP);
    rig.Send(TWindowEvent::Kind::Deactivate);
    rig.Send(TWindowEvent::Kind::Activate);
    for (int i = 0; i < 5; ++i)
        rig.IdleAfter(50);
    EXPECT_EQ(rig.Ticks, 1) << "the focus came back and the pause ended";

    // Pause and lost focus stop the ticks independently. Here the pause ends first, and the ticks
    // must wait until the focus is back as well.
    rig.Send(TWindowEvent::Kind::Deactivate);
    rig.Press(VkP);
    for (int i = 0; i < 5; ++i)
        rig.IdleAfter(50);
    EXPECT_EQ(rig.Ticks, 1) << "going on while inactive ticked";
    rig.Send(TWindowEvent::Kind::Activate);
    rig.IdleAfter(0);
    rig.IdleAfter(5);
    EXPECT_EQ(rig.Ticks, 2);
}

TEST(Pause, RepeatsOfAHeldKeyDoNothingAndEscapeStillCloses)
{
    TPauseRig rig;
    rig.Press(VkP);
    // Were a repeat taken as a press, it would switch the pause off again, and holding P would
    // make the game flicker between the two states.
    rig.Press(VkP, ssRepeat);
    rig.Press(VkF12, ssRepeat);
    EXPECT_TRUE(rig.Pause.Paused());
    EXPECT_EQ(rig.Screenshots, 0);
    rig.Press(VkEscape);
    EXPECT_TRUE(rig.application.Terminated());
}

TEST(Pause, F12AndPrintScreenTakeAScreenshotEachWithoutStoppingTheGame)
{
    TPauseRig rig;
    rig.Press(VkF12);
    // Shift held down does not stop Print Screen from counting; Q, bound to nothing here, adds no
    // screenshot.
    rig.Press(VkSnapshot, ssShift);
    rig.Press('Q');
    EXPECT_EQ(rig.Screenshots, 2);
    EXPECT_FALSE(rig.Pause.Paused());
    rig.IdleAfter(5);
    EXPECT_EQ(rig.Ticks, 1);
}

TEST(Pause, TheEngineLoopFallsSilentAndPlaysOn)
{
    TPauseRig rig(true);
    TDirectSoundBuffer* motor = rig.Wave("motor").Buffer();
    ASSERT_NE(motor, nullptr);
    TSoundBackend& sound = *rig.headless.Sound;
    // Renders a stretch of sound and tells whether any sample of it is not zero. Rendering also
    // moves a playing buffer on.
    auto loud = [&] {
        sound.Render(4410);
        for (const std::int16_t sample : sound.TakeCaptured())
            if (sample != 0)
                return true;
        return false;
    };
    rig.IdleAfter(5);
    ASSERT_TRUE(motor->Playing());
    ASSERT_TRUE(loud()) << "the engine is not heard before the pause";

    rig.Press(VkPause);
    EXPECT_FALSE(motor->Playing());
    EXPECT_FALSE(loud()) << "sound while paused";
    const std::int64_t stoppedAt = motor->Position();
    // A position of 0 would make the resume check below useless, since starting over would look
    // the same as going on.
    EXPECT_GT(stoppedAt, 0);

    rig.Press(VkPause);
    EXPECT_TRUE(motor->Playing());
    // Compared before loud() is called again, as its rendering would move the position.
    EXPECT_EQ(motor->Position(), stoppedAt) << "the engine starts its loop again";
    EXPECT_TRUE(loud()) << "the engine did not come back";

    // A loop stopped after the pause ended is not the next pause's to start again.
    rig.Wave("motor").Stop();
    rig.Press(VkPause);
    rig.Press(VkPause);
    EXPECT_FALSE(motor->Playing()) << "a loop silenced by an earlier pause came back";
}
