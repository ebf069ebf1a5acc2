// The input component on the headless window and the scripted input backend.
#include "game/DXInput.h"
#include "game/Form1.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {
// A form with nothing but the input component, loaded and shown as the game does it.
class TInputForm : public TDXForm {
public:
    // Loaded() opens the sources, so it must follow the creation of the component. Show() comes
    // last, which means any read made while opening happens before the window is up, and the tests
    // call Update themselves.
    explicit TInputForm(TApplication& application) : TDXForm(application)
    {
        ClientWidth = 640;
        ClientHeight = 480;
        DXInput = std::make_unique<TDXInput>(this);
        DXInput->Loaded();
        Show();
    }
    // The component was built with this form as its owner, so it is destroyed here, before the
    // TDXForm base goes.
    ~TInputForm() override { DXInput.reset(); }
    std::unique_ptr<TDXInput> DXInput;
};

// Stores addresses and copies nothing, so window, clock and input must outlive the application
// built from the result. A null input stands for a platform without an input backend.
TPlatform MakePlatform(THeadlessWindow& window, TClock& clock, TInputBackend* input)
{
    TPlatform platform;
    platform.Window = &window;
    platform.Clock = &clock;
    platform.Input = input;
    return platform;
}

// The order of the members matters: application holds pointers to the three above it, form is
// built on application, and dx refers into form. Destruction runs backwards, so the form closes
// its sources while the backend still exists. After form.reset() dx dangles and must not be used.
struct InputTest : testing::Test {
    THeadlessWindow window;
    TSimulatedClock clock;
    THeadlessInput input;
    TApplication application{MakePlatform(window, clock, &input)};
    std::unique_ptr<TInputForm> form = std::make_unique<TInputForm>(application);
    TDXInput& dx = *form->DXInput;

    // Replaces the whole set of held keys instead of adding to it, so Hold({37}) after Hold({72,
    // 37}) lets go of 72. Stick and buttons keep their values, and dx sees the change at its next
    // Update.
    void Hold(std::initializer_list<int> codes)
    {
        input.ReleaseKeys();
        for (int code : codes)
            input.SetKey(code, true);
    }
};

// The parentheses of this call keep the commas of the list together; EXPECT_EQ would split a bare
// braced list into several macro arguments.
TInputStates Set(std::initializer_list<TInputState> states)
{
    return TInputStates(states);
}

// Lists the ordinals of the contained states for failure messages: stLeft with stButton1 gives "2
// 4 ".
std::string Show(TInputStates s)
{
    std::string text;
    for (int i = 0; i < InputStateCount; ++i)
        if (s.Contains(static_cast<TInputState>(i)))
            text += std::to_string(i) + " ";
    return text;
}
} // namespace

TEST_F(InputTest, NothingHeldGivesNoStateAndNoKey)
{
    input.SetJoystickCount(0);
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
    // The range runs one past each end of the byte codes, so -1 and 256 must be answered with
    // false as well.
    for (int code = -1; code <= 256; ++code)
        EXPECT_FALSE(dx.Keyboard->KeyPressed(code)) << code;
}

TEST_F(InputTest, HeldKeysGiveTheirStates)
{
    // Keys merely refers to an array of codes. The braces in the table keep those arrays alive as
    // long as the table itself, but a Case copied out of it would still point into it, hence the
    // loop by reference.
    struct Case {
        std::initializer_list<int> Keys;
        TInputStates Expected;
    };
    const Case cases[] = {
        {{72}, Set({stLeft})},                // H
        {{37}, Set({stLeft})},                // Left arrow
        {{100}, Set({stLeft})},               // keypad 4
        {{72, 37, 100}, Set({stLeft})},       // all three: the state once
        {{76}, Set({stRight})},               // L
        {{39}, Set({stRight})},               // Right arrow
        {{102}, Set({stRight})},              // keypad 6
        {{37, 39}, Set({stLeft, stRight})},   // both turn inputs
        {{72, 102}, Set({stLeft, stRight})},  // H and keypad 6
        {{90}, Set({stButton1})},             // Z
        {{32}, Set({stButton1})},             // Space
        {{32, 37}, Set({stButton1, stLeft})}, // fire while turning
        {{75, 40}, Set({stUp, stDown})},      // K and Down arrow
        {{104, 98}, Set({stUp, stDown})},     // keypad 8 and 2
        {{88}, Set({stButton2})},             // X
        {{13}, Set({stButton2})},             // Enter
        {{113}, Set({stButton9})},            // F2
        {{109}, Set({})},                     // keypad minus: speed key only
        {{107}, Set({})},                     // keypad plus
        {{65, 160, 27}, Set({})},             // A, left Shift, Escape
    };
    for (const Case& c : cases) {
        // The keys of the previous row are released first, so a state found below comes from this
        // row alone.
        Hold(c.Keys);
        dx.Update();
        EXPECT_EQ(dx.States, c.Expected) << "got " << Show(dx.States);
        // A held key must be reported even when no state is assigned to it, as with 65 or 107.
        for (int code : c.Keys)
            EXPECT_TRUE(dx.Keyboard->KeyPressed(code)) << code;
    }
}

TEST_F(InputTest, StateStaysWhileAnyOfItsKeysIsDown)
{
    Hold({72, 37});
    dx.Update();
    EXPECT_TRUE(dx.States.Contains(stLeft));
    // 72 is released while 37, assigned to the same state, stays down. The state is the "or" of
    // its keys, so one key going up must not clear it.
    Hold({37});
    dx.Update();
    EXPECT_TRUE(dx.States.Contains(stLeft));
    Hold({});
    dx.Update();
    EXPECT_FALSE(dx.States.Contains(stLeft));
    EXPECT_TRUE(dx.States.Empty());
}

TEST_F(InputTest, KeypadMinusIsAKeyButNoState)
{
    Hold({109});
    dx.Update();
    EXPECT_TRUE(dx.Keyboard->KeyPressed(109));
    EXPECT_FALSE(dx.Keyboard->KeyPressed(189)); // the main keyboard's minus is another key
    EXPECT_TRUE(dx.States.Empty());
}

TEST_F(InputTest, CodesOutsideOneTo255AreNeverPressed)
{
    for (int code = 0; code < 256; ++code)
        input.SetKey(code, true);
    dx.Update();
    EXPECT_EQ(dx.Keyboard->KeyFlags[0], 128); // the source reported it, the query still says no
    // Several of these would hit a held key if the query cut the code to its low byte: 257 would
    // become 1, and -1 and INT_MAX would become 255. Both 1 and 255 are down here, so such a cut
    // would show up as a wrong "pressed".
    for (int code : {0, 256, 257, -1, -256, INT_MIN, INT_MAX})
        EXPECT_FALSE(dx.Keyboard->KeyPressed(code)) << code;
    EXPECT_TRUE(dx.Keyboard->KeyPressed(1));
    EXPECT_TRUE(dx.Keyboard->KeyPressed(255));
}

TEST_F(InputTest, SideModifiersAlsoReportTheirGenericCode)
{
    // The backend is told of the side key alone, so the generic code has to be derived from it.
    // Left and right share one: 160 and 161 both give 16.
    struct Case {
        int Side, Generic;
    };
    for (Case c : {Case{160, 16}, Case{161, 16}, Case{162, 17}, Case{163, 17}, Case{164, 18},
                   Case{165, 18}}) {
        Hold({c.Side});
        dx.Update();
        EXPECT_TRUE(dx.Keyboard->KeyPressed(c.Side)) << c.Side;
        EXPECT_TRUE(dx.Keyboard->KeyPressed(c.Generic)) << c.Side;
    }
}

TEST(ScaleJoystickAxis, DeadZoneAndRange)
{
    // DeadZone is a percentage of the half span on each side of the centre. What lies beyond it is
    // stretched over the whole Range: 16711 is 51 %, which is 1 of the 50 percent left, and 1/50
    // of 1000 is 20.
    struct Case {
        std::int32_t Raw;
        int DeadZone, Range;
        std::int32_t Expected;
    };
    // The ends are symmetric although the raw values are not: 32767 and -32768 both give the full
    // range, so INT_MAX is mirrored by -INT_MAX and not by INT_MIN. These two rows also need an
    // intermediate product wider than 32 bits, if the scaling multiplies before it divides.
    const Case cases[] = {
        {0, 50, 1000, 0},
        {-1, 50, 1000, 0},
        {16056, 50, 1000, 0},  // 49 % of the half span right of the centre
        {-16057, 50, 1000, 0}, // 49 % left
        {16711, 50, 1000, 20}, // 51 % right
        {-16712, 50, 1000, -20},
        {32767, 50, 1000, 1000}, // full deflection
        {-32768, 50, 1000, -1000},
        {24576, 50, 1000, 500}, // three quarters of the way: half the range
        {32767, 0, 1000, 1000},
        {16384, 0, 1000, 500},
        {0, 0, 1000, 0},
        {32767, 100, 1000, 0}, // all dead zone
        {-32768, 100, 1000, 0},
        {32767, 150, 1000, 0},   // dead zone taken as 100
        {32767, -5, 1000, 1000}, // and as 0
        {16384, -5, 1000, 500},
        {32767, 50, 0, 0},
        {32767, 50, -7, 0}, // range taken as 0
        {32767, 50, INT_MAX, INT_MAX},
        {-32768, 50, INT_MAX, -INT_MAX},
        {INT_MIN, 50, 1000, -1000}, // out-of-range raw values stand at the ends
        {INT_MAX, 50, 1000, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleJoystickAxis(c.Raw, c.DeadZone, c.Range), c.Expected)
            << c.Raw << " dz " << c.DeadZone << " range " << c.Range;
}

TEST(ScaleJoystickAxis, StaysWithinRangeAndNeverShrinksOutward)
{
    // Starts at the lowest value allowed, so the first comparison also checks the lower bound.
    std::int32_t previous = -1000;
    // Steps of 7 from -32768 end at 32766; the last raw value, 32767, is covered by the table
    // above.
    for (std::int32_t raw = -32768; raw <= 32767; raw += 7) {
        const std::int32_t v = ScaleJoystickAxis(raw, 50, 1000);
        ASSERT_GE(v, previous) << raw;
        ASSERT_LE(v < 0 ? -v : v, 1000) << raw;
        previous = v;
    }
}

TEST_F(InputTest, StickAndButtonsGiveTheirStates)
{
    // X and Y are raw readings, AxisX and AxisY the scaled ones. Bit n of Buttons stands for state
    // stButton1 + n, so bit 31 gives stButton32, and the field is unsigned to make that top bit
    // usable.
    struct Case {
        std::int32_t X, Y;
        std::uint32_t Buttons;
        TInputStates Expected;
        std::int32_t AxisX, AxisY;
    };
    // The default dead zone of 50 and range of 1000 apply. A direction state appears as soon as
    // the scaled axis leaves zero: 16711 scales to 20 and already sets stRight, while 16056 scales
    // to 0 and sets nothing.
    const Case cases[] = {
        {0, 0, 0, Set({}), 0, 0},
        {-32768, 0, 0, Set({stLeft}), -1000, 0},
        {32767, 0, 0, Set({stRight}), 1000, 0},
        {0, -32768, 0, Set({stUp}), 0, -1000},
        {0, 32767, 0, Set({stDown}), 0, 1000},
        {16056, -16057, 0, Set({}), 0, 0}, // 49 %: inside the dead zone
        {16711, 0, 0, Set({stRight}), 20, 0},
        {-16712, 16711, 0, Set({stLeft, stDown}), -20, 20},
        {0, 0, 1u, Set({stButton1}), 0, 0},
        {0, 0, 1u << 31, Set({stButton32}), 0, 0},
        {0, 0, 1u | 1u << 31, Set({stButton1, stButton32}), 0, 0},
        {-32768, 0, 1u << 1, Set({stLeft, stButton2}), -1000, 0},
    };
    for (const Case& c : cases) {
        // Stick and buttons are both set anew for each row, so nothing carries over from the row
        // before.
        input.SetStick(c.X, c.Y);
        input.SetButtons(c.Buttons);
        dx.Update();
        EXPECT_EQ(dx.States, c.Expected) << c.X << "," << c.Y << " got " << Show(dx.States);
        EXPECT_EQ(dx.Joystick->AxisX, c.AxisX);
        EXPECT_EQ(dx.Joystick->AxisY, c.AxisY);
        // Each button has its own entry, 128 when held and 0 when not. The shift binds tighter
        // than the "and", so the condition picks out bit b.
        for (int b = 0; b < 32; ++b)
            EXPECT_EQ(dx.Joystick->Buttons[static_cast<std::size_t>(b)],
                      (c.Buttons >> b & 1) ? 128 : 0);
    }
}

TEST_F(InputTest, KeyboardAndStickTogether)
{
    Hold({37});
    input.SetStick(32767, 0);
    dx.Update();
    // The two devices are merged without cancelling opposites: left from the keyboard and right
    // from the stick stand side by side.
    EXPECT_EQ(dx.States, Set({stLeft, stRight}));
    Hold({});
    dx.Update();
    EXPECT_EQ(dx.States, Set({stRight}));
    // After an update PreviousStates equals the new States. It does not keep the stLeft that the
    // update before had found.
    EXPECT_EQ(dx.PreviousStates, Set({stRight}));
}

TEST_F(InputTest, JoystickReadingCarriesZAndHat)
{
    // The third argument is the Z axis. It is scaled like the other two, so full deflection to the
    // low end reads -1000, whereas the hat value is handed through unchanged.
    input.SetStick(0, 0, -32768);
    input.SetPOV(9000);
    dx.Update();
    EXPECT_EQ(dx.Joystick->AxisZ, -1000);
    EXPECT_EQ(dx.Joystick->POV, 9000u);
    EXPECT_TRUE(dx.States.Empty()); // Z and the hat set no state
}

TEST_F(InputTest, ForegroundLossEmptiesStatesAtTheNextUpdate)
{
    Hold({37, 109});
    input.SetStick(32767, 0);
    input.SetButtons(1);
    dx.Update();
    // Fatal on failure, because the checks below for emptied states mean nothing unless all three
    // inputs were seen first.
    ASSERT_EQ(dx.States, Set({stLeft, stRight, stButton1}));

    window.SetForeground(false);
    EXPECT_FALSE(dx.States.Empty()); // nothing changes before the next update
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
    EXPECT_FALSE(dx.Keyboard->KeyPressed(37));
    EXPECT_FALSE(dx.Keyboard->KeyPressed(109));
    EXPECT_EQ(dx.Joystick->AxisX, 0);
    EXPECT_EQ(dx.Joystick->Buttons[0], 0);

    // The backend still has the same keys, stick and button held, so coming back to the foreground
    // restores the full set without any new input.
    window.SetForeground(true);
    dx.Update();
    EXPECT_EQ(dx.States, Set({stLeft, stRight, stButton1}));
}

TEST_F(InputTest, WithoutActiveOnlyTheBackgroundStillReads)
{
    dx.SetActiveOnly(false);
    // The setter reaches the sources that are already open; no Update is needed for the new access
    // mode to arrive.
    EXPECT_FALSE(input.LastAccessMode.ForegroundOnly);
    window.SetForeground(false);
    Hold({39});
    dx.Update();
    EXPECT_EQ(dx.States, Set({stRight}));
    // The window is still in the background, so the key that has just been read disappears again
    // with the next update.
    dx.SetActiveOnly(true);
    EXPECT_TRUE(input.LastAccessMode.ForegroundOnly);
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
}

TEST_F(InputTest, AWindowThatDoesNotExistIsNotForeground)
{
    Hold({37});
    // The window's foreground flag is not touched here. The missing handle alone has to be enough
    // to stop the reading.
    form->DestroyHandle();
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
}

TEST_F(InputTest, UnboundKeyboardStillAnswersKeyPressed)
{
    // The flag governs only whether the device's states are merged into those of the component.
    // The keyboard goes on being read, and keeps its own States and its answers to KeyPressed.
    dx.Keyboard->BindInputStates = false;
    Hold({37, 109});
    input.SetButtons(1);
    dx.Update();
    EXPECT_EQ(dx.States, Set({stButton1})); // the joystick is still bound
    EXPECT_EQ(dx.PreviousStates, Set({stButton1}));
    EXPECT_EQ(dx.Keyboard->States, Set({stLeft}));
    EXPECT_TRUE(dx.Keyboard->KeyPressed(37));
    EXPECT_TRUE(dx.Keyboard->KeyPressed(109));

    // Key 37 and the button are still held, but with both devices unbound nothing is left to
    // merge.
    dx.Joystick->BindInputStates = false;
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
}

TEST(InputComponent, NeedsAFormAmongItsOwners)
{
    THeadlessWindow window;
    TSimulatedClock clock;
    THeadlessInput input;
    TApplication application(MakePlatform(window, clock, &input));

    try {
        TDXInput orphan(nullptr);
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below sees only what the constructor threw.
        FAIL() << "created without a form";
    } catch (const EDXInputError& e) {
        EXPECT_EQ(e.Message(), "Form not found");
    }
    TComponent loose(nullptr);
    // Braces are needed: TDXInput(&loose) as a statement would declare a reference named loose
    // instead of creating a component. The constructor throws after the owner was passed in, so
    // the owner must not keep an entry for an object that was never completed.
    EXPECT_THROW(TDXInput{&loose}, EDXInputError);
    EXPECT_EQ(loose.ComponentCount(), 0); // the failed component left its owner

    // A form further up the owner chain is enough.
    TDXForm form(application);
    {
        // holder is no form itself, so the search has to climb two steps: nested to holder, holder
        // to form.
        TComponent holder(&form);
        TDXInput nested(&holder);
        EXPECT_EQ(&nested.Form(), &form);
    }
}

TEST(InputComponent, DefaultsAndClampingSetters)
{
    THeadlessWindow window;
    TSimulatedClock clock;
    THeadlessInput input;
    TApplication application(MakePlatform(window, clock, &input));
    TDXForm form(application);
    // Loaded() is not called on this component, so everything below acts on a closed one.
    TDXInput dx(&form);

    EXPECT_TRUE(dx.ActiveOnly());
    EXPECT_TRUE(dx.UseDirectInput());
    EXPECT_TRUE(dx.States.Empty());
    EXPECT_TRUE(dx.PreviousStates.Empty());
    EXPECT_FALSE(dx.Opened()); // opened only once loaded
    EXPECT_EQ(input.KeyboardOpens + input.JoystickOpens, 0);

    // The casts give both pointers the common base type that a braced list needs. Keyboard and
    // joystick share these defaults; the mouse differs and is checked separately.
    for (TCustomInput* device : {static_cast<TCustomInput*>(dx.Keyboard.get()),
                                 static_cast<TCustomInput*>(dx.Joystick.get())}) {
        EXPECT_TRUE(device->Enabled());
        EXPECT_TRUE(device->BindInputStates);
        EXPECT_FALSE(device->ForceFeedback());
    }
    EXPECT_FALSE(dx.Mouse->Enabled());
    EXPECT_FALSE(dx.Mouse->BindInputStates);
    EXPECT_FALSE(dx.Mouse->ForceFeedback());

    TJoystick& j = *dx.Joystick;
    EXPECT_EQ(j.ID(), 0);
    EXPECT_TRUE(j.AutoCenter);
    // Captures by reference, so each call reads the current settings and the same lambda serves
    // before and after the setters.
    auto axes = [&j] {
        return std::array<int, 6>{j.DeadZoneX(), j.DeadZoneY(), j.DeadZoneZ(),
                                  j.RangeX(),    j.RangeY(),    j.RangeZ()};
    };
    EXPECT_EQ(axes(), (std::array<int, 6>{50, 50, 50, 1000, 1000, 1000}));

    // Dead zones are held within 0 to 100 and ranges at 0 or more: 150 becomes 100, -3 and -5
    // become 0, while 30 and 250 pass unchanged.
    j.SetDeadZoneX(150);
    j.SetDeadZoneY(-3);
    j.SetDeadZoneZ(30);
    j.SetRangeX(-5);
    j.SetRangeY(0);
    j.SetRangeZ(250);
    EXPECT_EQ(axes(), (std::array<int, 6>{100, 0, 30, 0, 0, 250}));

    // Settings made before loading only store.
    j.SetID(3);
    dx.Keyboard->SetEnabled(false);
    dx.SetUseDirectInput(false);
    EXPECT_EQ(input.KeyboardOpens + input.JoystickOpens, 0);
}

TEST_F(InputTest, OpeningFollowsTheSettings)
{
    EXPECT_TRUE(dx.Opened());
    EXPECT_TRUE(dx.Keyboard->Opened());
    EXPECT_TRUE(dx.Joystick->Opened());
    EXPECT_FALSE(dx.Mouse->Opened());
    EXPECT_TRUE(input.LastDirect);
    EXPECT_TRUE(input.LastAccessMode.ForegroundOnly);
    EXPECT_TRUE(input.LastAutoCenter);
    // KeyboardOpens and JoystickOpens count how often a source was opened and do not go down
    // again. OpenSources is the number open at the moment.
    EXPECT_EQ(input.KeyboardOpens, 1);
    EXPECT_EQ(input.JoystickOpens, 1);
    EXPECT_EQ(input.OpenSources, 2);
}

TEST_F(InputTest, SettingChangesReopen)
{
    Hold({37});
    input.SetButtons(1);

    // Disabling closes the source at once and leaves the open counter alone; enabling opens a new
    // one, which takes the counter from 1 to 2.
    dx.Keyboard->SetEnabled(false);
    EXPECT_FALSE(dx.Keyboard->Opened());
    EXPECT_EQ(input.OpenSources, 1);
    dx.Update();
    EXPECT_EQ(dx.States, Set({stButton1}));
    EXPECT_FALSE(dx.Keyboard->KeyPressed(37));
    dx.Keyboard->SetEnabled(true);
    EXPECT_EQ(input.KeyboardOpens, 2);
    dx.Update();
    EXPECT_EQ(dx.States, Set({stLeft, stButton1}));

    // A device setting reopens that device alone, so the joystick counter stays at 1 here.
    dx.Keyboard->SetForceFeedback(true);
    EXPECT_EQ(input.KeyboardOpens, 3);
    EXPECT_EQ(input.JoystickOpens, 1);
    dx.Joystick->SetForceFeedback(true);
    EXPECT_EQ(input.JoystickOpens, 2);

    // The joystick at another position: none there, then one plugged in.
    dx.Joystick->SetID(1);
    EXPECT_FALSE(dx.Joystick->Opened());
    dx.Update();
    EXPECT_EQ(dx.States, Set({stLeft}));
    // The second joystick appears while ID 1 is already selected. Going to 0 and back gives two
    // changes of ID, and the second one opens the stick at position 1.
    input.SetJoystickCount(2);
    dx.Joystick->SetID(0);
    dx.Joystick->SetID(1);
    EXPECT_TRUE(dx.Joystick->Opened());
    dx.Joystick->SetID(-1);
    EXPECT_FALSE(dx.Joystick->Opened());
    dx.Joystick->SetID(0);
    EXPECT_TRUE(dx.Joystick->Opened());

    // UseDirectInput re-opens everything and reads once.
    const int keyboards = input.KeyboardOpens, joysticks = input.JoystickOpens;
    Hold({39});
    dx.SetUseDirectInput(false);
    EXPECT_FALSE(input.LastDirect);
    EXPECT_EQ(input.KeyboardOpens, keyboards + 1);
    EXPECT_EQ(input.JoystickOpens, joysticks + 1);
    EXPECT_EQ(input.OpenSources, 2);
    EXPECT_EQ(dx.States, Set({stRight, stButton1})); // without a further Update

    // ActiveOnly only re-applies the access mode.
    dx.SetActiveOnly(false);
    EXPECT_EQ(input.KeyboardOpens, keyboards + 1);
    EXPECT_FALSE(input.LastAccessMode.ForegroundOnly);

    // The mouse has no source here and stays closed.
    dx.Mouse->SetEnabled(true);
    EXPECT_FALSE(dx.Mouse->Opened());
    dx.Update();
    EXPECT_TRUE(dx.Mouse->States.Empty());
}

TEST_F(InputTest, LostDevicesAreReacquiredOnce)
{
    Hold({37});
    input.SetButtons(1);
    input.LoseDevices();
    dx.Update();
    EXPECT_EQ(dx.States, Set({stLeft, stButton1}));
    // One acquire for each of the two devices, and none counted for the opening in the fixture.
    // The update reads again after the acquire, so no frame is lost.
    EXPECT_EQ(input.Acquires, 2);

    input.LoseDevices();
    // With the acquire failing, the update must report nothing held instead of repeating the last
    // good reading.
    input.AcquireFails = true;
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
    EXPECT_FALSE(dx.Keyboard->KeyPressed(37));

    // The devices are still lost from before, so this update has to try the acquire again by
    // itself.
    input.AcquireFails = false;
    dx.Update();
    EXPECT_EQ(dx.States, Set({stLeft, stButton1}));

    // A failure that is not a loss is not retried.
    const int acquires = input.Acquires;
    input.ReadFails = true;
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
    EXPECT_EQ(input.Acquires, acquires);
}

TEST_F(InputTest, PulledStickReportsNothingUntilPluggedBack)
{
    Hold({32});
    input.SetStick(-32768, 0);
    dx.Update();
    ASSERT_EQ(dx.States, Set({stLeft, stButton1}));

    // The stick's share vanishes, its axis included, while stButton1 remains because it comes from
    // key 32.
    input.SetJoystickCount(0);
    dx.Update();
    EXPECT_EQ(dx.States, Set({stButton1}));
    EXPECT_EQ(dx.Joystick->AxisX, 0);

    // The backend kept the stick deflected all along. Plugging it back is enough; neither the ID
    // nor any other setting has to be touched.
    input.SetJoystickCount(1);
    dx.Update();
    EXPECT_EQ(dx.States, Set({stLeft, stButton1}));
}

TEST_F(InputTest, ActivationReacquiresOnlyInTheForeground)
{
    // Switching off first makes the following call a real change to active, which is what triggers
    // the acquire.
    application.SetActive(false);
    application.SetActive(true);
    EXPECT_EQ(input.Acquires, 2); // joystick and keyboard

    window.SetForeground(false);
    application.SetActive(false);
    application.SetActive(true);
    EXPECT_EQ(input.Acquires, 2);
}

TEST(InputComponent, MissingDevicesLeaveTheRestWorking)
{
    THeadlessWindow window;
    TSimulatedClock clock;
    THeadlessInput input;
    // The backend has to be set up before the form exists, because the form's constructor already
    // opens the sources.
    input.SetJoystickCount(0);
    input.KeyboardAvailable = false;
    input.SetKey(37, true);
    TApplication application(MakePlatform(window, clock, &input));
    {
        TInputForm form(application);
        EXPECT_FALSE(form.DXInput->Joystick->Opened());
        EXPECT_FALSE(form.DXInput->Keyboard->Opened());
        form.DXInput->Update();
        EXPECT_TRUE(form.DXInput->States.Empty());
        EXPECT_FALSE(form.DXInput->Keyboard->KeyPressed(37));
    }
    // Checked after the inner form is gone: the count must be back at 0, neither left open nor
    // closed more often than opened.
    EXPECT_EQ(input.OpenSources, 0);

    // No input backend at all.
    TApplication bare(MakePlatform(window, clock, nullptr));
    TInputForm form(bare);
    form.DXInput->Update();
    EXPECT_FALSE(form.DXInput->Keyboard->Opened());
    EXPECT_TRUE(form.DXInput->States.Empty());
}

TEST_F(InputTest, ClosingReleasesTheSources)
{
    EXPECT_EQ(input.OpenSources, 2);
    // Destroys the component with the form. From here on dx refers to a dead object, so only the
    // backend may be asked.
    form.reset();
    EXPECT_EQ(input.OpenSources, 0);
}

TEST(KeyAssigns, DefaultTable)
{
    // States without a row below keep three zeros. Zero marks an unused slot, which works because
    // code 0 never counts as pressed.
    std::vector<TKeyAssign> expected(InputStateCount, TKeyAssign{0, 0, 0});
    expected[stUp] = {75, 38, 104};
    expected[stDown] = {74, 40, 98};
    expected[stLeft] = {72, 37, 100};
    expected[stRight] = {76, 39, 102};
    expected[stButton1] = {90, 32, 0};
    expected[stButton2] = {88, 13, 0};
    expected[stButton9] = {113, 0, 0};
    const TKeyAssignList table = DefaultKeyAssigns();
    for (int s = 0; s < InputStateCount; ++s)
        EXPECT_EQ(table[static_cast<std::size_t>(s)], expected[static_cast<std::size_t>(s)])
            << "state " << s;
}

TEST_F(InputTest, AssignsRoundTripThroughTheStoredBytes)
{
    const std::vector<std::uint8_t> stored = dx.Keyboard->WriteAssigns();
    ASSERT_EQ(stored.size(), KeyAssignsSize);
    // 36 states with 3 codes of 4 bytes each make 432.
    ASSERT_EQ(stored.size(), 432u);
    // Codes are stored as 32-bit integers with the low byte first, so 75 becomes 75, 0, 0, 0.
    const std::vector<std::uint8_t> firstRow = {75, 0, 0, 0, 38, 0, 0, 0, 104, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.begin() + 12), firstRow);
    EXPECT_EQ(stored[12 * stButton9], 113);

    // Any codes survive, negative and large ones included.
    std::vector<std::uint8_t> bytes(432, 0);
    // Read low byte first, the three codes are -1, 256 and 109.
    const std::uint8_t row[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01,
                                  0x00, 0x00, 0x6D, 0x00, 0x00, 0x00};
    std::copy(std::begin(row), std::end(row), bytes.begin() + 12 * stButton1);
    dx.Keyboard->ReadAssigns(bytes);
    EXPECT_EQ(dx.Keyboard->Assigns[stButton1], (TKeyAssign{-1, 256, 109}));
    EXPECT_EQ(dx.Keyboard->Assigns[stLeft], (TKeyAssign{0, 0, 0}));
    EXPECT_EQ(dx.Keyboard->WriteAssigns(), bytes);

    // The new table is what the keyboard now uses; codes outside 1 to 255 never match.
    for (int code = 0; code < 256; ++code)
        input.SetKey(code, code != 109);
    // Everything but 109 is down, 0 and 255 included. Cut to a byte, -1 would match 255 and 256
    // would match 0, and zeros taken as codes would set the other states too.
    dx.Update();
    EXPECT_TRUE(dx.States.Empty());
    Hold({109});
    dx.Update();
    EXPECT_EQ(dx.States, Set({stButton1}));

    dx.Keyboard->ReadAssigns(stored);
    EXPECT_EQ(dx.Keyboard->Assigns, DefaultKeyAssigns());
}

TEST_F(InputTest, AssignsOfTheWrongSizeAreRefused)
{
    // No bytes, a single row, one byte either side of the right size, and twice that size.
    for (std::size_t size : {0u, 12u, 431u, 433u, 864u}) {
        // Filled with ones so that even a partial copy would change the table and fail the
        // comparison at the end of the loop.
        const std::vector<std::uint8_t> bytes(size, 1);
        try {
            dx.Keyboard->ReadAssigns(bytes);
            ADD_FAILURE() << size << " bytes accepted";
        } catch (const EDXInputError& e) {
            EXPECT_EQ(e.Message(),
                      "Key assignment table must be 432 bytes, not " + std::to_string(size));
        }
        EXPECT_EQ(dx.Keyboard->Assigns, DefaultKeyAssigns()); // unchanged
    }
}

TEST(InputStates, SetOperations)
{
    TInputStates s{stLeft, stButton32};
    // Each state occupies the bit of its ordinal: stLeft is 2 and stButton32 is 35.
    EXPECT_EQ(s.Bits(), (std::uint64_t{1} << 2) | (std::uint64_t{1} << 35));
    EXPECT_TRUE(s.Contains(stButton32));
    EXPECT_FALSE(s.Contains(stRight));
    s.Exclude(stLeft);
    EXPECT_EQ(s, TInputStates{stButton32});
    // Bits from 36 upwards belong to no state and are dropped, so two equal sets also compare
    // equal as numbers.
    EXPECT_EQ(TInputStates::FromBits(~std::uint64_t{0}).Bits(), (std::uint64_t{1} << 36) - 1);
    s.Include(static_cast<TInputState>(36)); // not a state: ignored
    s.Include(static_cast<TInputState>(-1));
    EXPECT_EQ(s, TInputStates{stButton32});
    EXPECT_FALSE(s.Contains(static_cast<TInputState>(40)));
    // The button states are consecutive, 4 to 35, so a button's bit number can be added to
    // stButton1.
    EXPECT_EQ(stButton1 + 31, stButton32);
}

// The real form: its input component reads the held keys in the frame tick.
TEST(InputComponent, TheGameFormReadsInputInItsTick)
{
    THeadlessWindow window;
    TSimulatedClock clock;
    THeadlessInput input;
    TApplication application(MakePlatform(window, clock, &input));
    TForm1 form(application);
    TDXInput& dx = *form.DXInput;
    EXPECT_TRUE(dx.ActiveOnly());
    EXPECT_TRUE(dx.UseDirectInput());
    EXPECT_EQ(dx.Keyboard->Assigns, DefaultKeyAssigns());
    EXPECT_FALSE(dx.Mouse->Enabled());
    EXPECT_TRUE(dx.Keyboard->Opened());
    EXPECT_TRUE(dx.States.Empty()); // the opening read came before the window existed

    // Without a shown window the component would not count as being in the foreground and the tick
    // would read nothing.
    form.Show();
    input.SetKey(37, true);
    input.SetKey(109, true);
    input.SetButtons(1);
    // Calls the timer handler directly, so no clock has to run. The component is not updated by
    // the test itself; the reading must come from the handler.
    form.DXTimerTimer(&form, 1);
    EXPECT_EQ(dx.States, Set({stLeft, stButton1}));
    EXPECT_TRUE(dx.Keyboard->KeyPressed(109));
}
