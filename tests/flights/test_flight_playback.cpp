// A recorded flight played in the game: every tick reads the script's input, focus or not, the
// player's devices do not steer; after the last tick the game ends, or the player takes over.
#include "flights/FlightPlayback.h"
#include "game/GameRig.h"

#include <gtest/gtest.h>

#include <array>

using namespace gamerig;

namespace {
// The game on a playback of `script` over the rig's own input, which stands for the player's.
struct TPlaybackRig {
    explicit TPlaybackRig(std::string_view script, bool goOn)
        : playback(TInputScript::Parse(script), headless.Input, goOn)
    {
        TPlatform platform = headless.Platform();
        platform.Input = &playback.Input();
        application = std::make_unique<TApplication>(platform);
        form = std::make_unique<TForm1>(*application);
        form->DXTimer->AfterTimer = [this] {
            ++Ticks;
            playback.AfterTick(*form, Ticks);
        };
        playback.Start(*form);
        form->Show();
    }
    // Ticks until the loop ends or n ticks have run.
    void Run(int n)
    {
        for (int i = 0; i < 10 * n && Ticks < n && !application->Terminated(); ++i) {
            headless.Clock.Advance(5);
            application->Idle();
        }
    }

    THeadlessPlatform headless;
    TFlightPlayback playback;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
    std::int64_t Ticks = 0;
};
} // namespace

TEST(FlightPlayback, KeysStickAndButtonsOfEachTickWhateverThePlayerHolds)
{
    TPlaybackRig rig("1-3 39\n2-2 16,32\n3-4 stick -32768 100\n4-4 button 1,3\n", false);
    rig.headless.Input.SetKey(VkLeft, true);
    rig.headless.Input.SetButtons(2);
    TCustomDXInput& input = *rig.form->DXInput;
    struct Expected {
        bool Right, Left, Shift, Space;
        std::int32_t X;
        bool Button1, Button3;
    };
    const Expected ticks[] = {
        {true, false, false, false, 0, false, false},
        {true, false, true, true, 0, false, false},
        {true, false, false, false, -1000, false, false},
        {false, false, false, false, -1000, true, true},
    };
    for (const Expected& e : ticks) {
        rig.Run(static_cast<int>(rig.Ticks + 1));
        SCOPED_TRACE(rig.Ticks);
        const TKeyboard& keyboard = *input.Keyboard;
        EXPECT_EQ(keyboard.KeyPressed(VkRight), e.Right);
        EXPECT_EQ(keyboard.KeyPressed(VkLeft), e.Left) << "the player's key steered";
        EXPECT_EQ(keyboard.KeyPressed(16), e.Shift);
        EXPECT_EQ(keyboard.KeyPressed(VkSpace), e.Space);
        const TJoystick& joystick = *input.Joystick;
        EXPECT_EQ(joystick.AxisX, e.X);
        EXPECT_EQ((joystick.Buttons[0] & 0x80) != 0, e.Button1);
        EXPECT_EQ(joystick.Buttons[1] & 0x80, 0) << "the player's button steered";
        EXPECT_EQ((joystick.Buttons[2] & 0x80) != 0, e.Button3);
    }
    EXPECT_TRUE(rig.application->Terminated()) << "the game goes on after the last tick";
    EXPECT_EQ(rig.Ticks, 4);
}

TEST(FlightPlayback, TheWindowsFocusDoesNotStopThePlayedInput)
{
    TPlaybackRig rig("1-10 39\n", false);
    rig.headless.Window.SetForeground(false);
    rig.Run(3);
    EXPECT_TRUE(rig.form->DXInput->Keyboard->KeyPressed(VkRight));
    EXPECT_EQ(rig.form->Player->Angle, 3) << "three played ticks of the right turn";
}

TEST(FlightPlayback, WithGoOnThePlayerTakesOverAfterTheLastTick)
{
    TPlaybackRig rig("1-3 39\n", true);
    rig.headless.Input.SetKey(VkLeft, true);
    rig.Run(3);
    EXPECT_TRUE(rig.form->DXInput->Keyboard->KeyPressed(VkRight));
    rig.Run(5);
    EXPECT_FALSE(rig.application->Terminated());
    EXPECT_EQ(rig.Ticks, 5);
    const TKeyboard& keyboard = *rig.form->DXInput->Keyboard;
    EXPECT_TRUE(keyboard.KeyPressed(VkLeft)) << "the player's key after the hand-over";
    EXPECT_FALSE(keyboard.KeyPressed(VkRight));
    EXPECT_EQ(rig.form->Player->Angle, 3 - 2) << "three ticks right, then two left";
    EXPECT_TRUE(rig.form->DXInput->ActiveOnly()) << "the focus rule is back for the player";
}

TEST(FlightPlayback, AnEmptyRecordingEndsTheGameBeforeItsFirstTick)
{
    TPlaybackRig rig("# nothing\n", false);
    rig.Run(3);
    EXPECT_TRUE(rig.application->Terminated());
    EXPECT_EQ(rig.Ticks, 0);
}
