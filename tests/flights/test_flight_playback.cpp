// A recorded flight played in the game: every tick reads the script's input, focus or not, the
// player's devices do not steer; after the last tick the game ends, or the player takes over.
#include "flights/FlightPlayback.h"
#include "game/GameRig.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <vector>

using namespace gamerig;

namespace {
// The game on a playback of `script` over the rig's own input, which stands for the player's.
struct TPlaybackRig {
    // playerJoysticks: how many joysticks the player has when the game starts.
    explicit TPlaybackRig(std::string_view script, bool goOn, int playerJoysticks = 1)
        : playback(TInputScript::Parse(script), headless.Input, goOn)
    {
        headless.Input.SetJoystickCount(playerJoysticks);
        TPlatform platform = headless.Platform();
        platform.Input = &playback.Input();
        application = std::make_unique<TApplication>(platform);
        form = std::make_unique<TForm1>(*application);
        form->DXTimer->AfterTimer = [this] {
            Ticks = playback.AfterTick(*form);
            Angles.push_back(form->Player->Angle);
            FireDelays.push_back(form->Player->FireDelay);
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
    // The aircraft after each tick, from tick 1 on.
    std::vector<std::int32_t> Angles, FireDelays;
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

// The flight ends turning and firing, and the player who takes over has no joystick: from the
// first tick of the player's own the aircraft flies straight and the gun is silent.
TEST(FlightPlayback, WithGoOnAPlayerWithoutAJoystickLetsGoOfTheScriptsStickAndFire)
{
    struct Case {
        const char* What;
        int JoysticksAtStart, JoysticksAtHandOver;
    };
    const Case cases[] = {
        {"no joystick at all", 0, 0},
        {"the joystick pulled during the flight", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TPlaybackRig rig("1-5 stick -32768 0\n1-5 button 1\n", true, c.JoysticksAtStart);
        rig.Run(4);
        rig.headless.Input.SetJoystickCount(c.JoysticksAtHandOver);
        rig.Run(5);
        ASSERT_EQ(rig.Ticks, 5);
        EXPECT_EQ(rig.Angles[4], 256 - 4) << "five played ticks of the left turn";
        EXPECT_EQ(rig.FireDelays[0], 10) << "the played fire";

        rig.Run(40);
        ASSERT_FALSE(rig.application->Terminated());
        ASSERT_EQ(rig.Ticks, 40);
        const TJoystick& joystick = *rig.form->DXInput->Joystick;
        EXPECT_EQ(joystick.AxisX, 0);
        EXPECT_EQ(joystick.Buttons[0], 0);
        EXPECT_TRUE(rig.form->DXInput->States.Empty());
        for (std::size_t tick = 6; tick <= 40; ++tick) {
            EXPECT_EQ(rig.Angles[tick - 1], rig.Angles[4]) << "turned at tick " << tick;
            EXPECT_LE(rig.FireDelays[tick - 1], rig.FireDelays[tick - 2])
                << "fired at tick " << tick;
        }
    }
}

// The same at the input itself: once handed over, a joystick the player does not have reads as
// pulled, whatever the script holds at the tick set last.
TEST(FlightPlayback, AHandedOverJoystickThePlayerDoesNotHaveReadsAsPulled)
{
    THeadlessInput player;
    player.SetJoystickCount(0);
    TPlaybackInput input(TInputScript::Parse("1-5 stick -32768 0\n1-5 button 1\n"), player);
    const auto stick = input.OpenJoystick(0, true);
    ASSERT_NE(stick, nullptr);
    input.HoldTick(5);
    TJoystickReading reading;
    ASSERT_EQ(stick->Read(reading), TSourceRead::Ok);
    ASSERT_EQ(reading.Buttons, 1u);
    input.HandOver();
    EXPECT_EQ(stick->Read(reading = {}), TSourceRead::Lost);
    EXPECT_FALSE(stick->Acquire());
    EXPECT_EQ(stick->Read(reading = {}), TSourceRead::Lost);
}

// The viewer takes over before the end by pressing one of the keys that take over, or a button:
// from that read on the player's input flies and the focus rule is back. Keys held when the
// flight began, and other keys, leave the flight playing.
TEST(FlightPlayback, APressOfAKeyThatTakesOverOrAButtonHandsOverAtOnce)
{
    struct Case {
        const char* What;
        int KeyHeldAtStart, KeyPressed; // 0: none
        std::uint32_t ButtonsAtStart, ButtonsPressed;
        bool TakesOver;
        std::int32_t AngleAtTick6;
    };
    // Three played ticks turn right (angle 3); then the script turns on, Left turns back.
    const Case cases[] = {
        {"a key that takes over", 0, VkLeft, 0, 0, true, 0},
        {"a button", 0, 0, 0, 2, true, -1},
        {"a key that does not take over", 0, 'P', 0, 0, false, 6},
        {"a key held since the start", VkLeft, 0, 0, 0, false, 6},
        {"a button held since the start", 0, 0, 2, 0, false, 6},
        {"a key held since the start, then another", VkLeft, VkSpace, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TPlaybackRig rig("1-20 39\n", true);
        std::bitset<256> keys;
        keys[VkLeft] = keys[VkSpace] = true;
        rig.playback.HandOverOnPress(keys);
        if (c.KeyHeldAtStart)
            rig.headless.Input.SetKey(c.KeyHeldAtStart, true);
        rig.headless.Input.SetButtons(c.ButtonsAtStart);
        rig.Run(3);
        ASSERT_EQ(rig.Angles[2], 3) << "three played ticks of the right turn";
        if (c.KeyPressed)
            rig.headless.Input.SetKey(c.KeyPressed, true);
        rig.headless.Input.SetButtons(c.ButtonsAtStart | c.ButtonsPressed);
        rig.Run(6);
        ASSERT_EQ(rig.Ticks, 6);
        const TKeyboard& keyboard = *rig.form->DXInput->Keyboard;
        EXPECT_EQ(keyboard.KeyPressed(VkRight), !c.TakesOver);
        EXPECT_EQ(rig.form->DXInput->ActiveOnly(), c.TakesOver) << "the focus rule";
        if (c.AngleAtTick6 >= 0) {
            EXPECT_EQ(rig.Angles[5], c.AngleAtTick6);
        }
    }
}
