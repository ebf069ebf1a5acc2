// The SDL input backend: the keyboard's key flags from scancodes, the hat, and joystick requests
// on a machine that may have no stick at all. Scancodes are USB HID usage numbers, as SDL's are.
#include "platform/headless/HeadlessInput.h"
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {
std::vector<int> DownCodes(std::initializer_list<int> scancodes)
{
    std::array<std::uint8_t, 512> state{};
    for (int sc : scancodes)
        state[static_cast<std::size_t>(sc)] = 1;
    std::array<std::uint8_t, 256> flags;
    flags.fill(0x55); // every entry must be written
    KeyFlagsFromScancodes(state.data(), static_cast<int>(state.size()), flags);
    std::vector<int> down;
    for (int code = 0; code < 256; ++code) {
        EXPECT_TRUE(flags[static_cast<std::size_t>(code)] == 0 ||
                    flags[static_cast<std::size_t>(code)] == 128)
            << code;
        if (flags[static_cast<std::size_t>(code)] == 128)
            down.push_back(code);
    }
    return down;
}
} // namespace

TEST(SdlKeyboard, ScancodesGiveVirtualKeyCodes)
{
    struct Case {
        int Scancode;
        std::vector<int> Codes;
    };
    const Case cases[] = {
        {4, {65}},        // A
        {11, {72}},       // H
        {15, {76}},       // L
        {29, {90}},       // Z
        {30, {49}},       // 1
        {39, {48}},       // 0
        {40, {13}},       // Enter
        {41, {27}},       // Escape
        {44, {32}},       // Space
        {58, {112}},      // F1
        {59, {113}},      // F2
        {69, {123}},      // F12
        {79, {39}},       // Right arrow
        {80, {37}},       // Left arrow
        {81, {40}},       // Down arrow
        {82, {38}},       // Up arrow
        {84, {111}},      // keypad divide
        {85, {106}},      // keypad multiply
        {86, {109}},      // keypad minus
        {87, {107}},      // keypad plus
        {88, {13}},       // keypad Enter
        {89, {97}},       // keypad 1
        {90, {98}},       // keypad 2
        {92, {100}},      // keypad 4
        {94, {102}},      // keypad 6
        {96, {104}},      // keypad 8
        {97, {105}},      // keypad 9
        {98, {96}},       // keypad 0
        {99, {110}},      // keypad decimal
        {224, {17, 162}}, // left Ctrl
        {225, {16, 160}}, // left Shift
        {226, {18, 164}}, // left Alt
        {228, {17, 163}}, // right Ctrl
        {229, {16, 161}}, // right Shift
        {230, {18, 165}}, // right Alt
        {0, {}},          // no key
        {300, {}},        // a scancode without a virtual key
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownCodes({c.Scancode}), c.Codes) << "scancode " << c.Scancode;
}

TEST(SdlKeyboard, SeveralKeysAndNoTable)
{
    EXPECT_EQ(DownCodes({80, 79, 11, 86}), (std::vector<int>{37, 39, 72, 109}));

    std::array<std::uint8_t, 256> flags;
    flags.fill(128);
    KeyFlagsFromScancodes(nullptr, 512, flags);
    for (std::uint8_t f : flags)
        EXPECT_EQ(f, 0);
}

TEST(SdlJoystick, HatToPOV)
{
    struct Case {
        std::uint8_t Hat;
        std::uint32_t POV;
    };
    for (Case c :
         {Case{0, 0xFFFFFFFFu}, Case{1, 0}, Case{3, 4500}, Case{2, 9000}, Case{6, 13500},
          Case{4, 18000}, Case{12, 22500}, Case{8, 27000}, Case{9, 31500}, Case{5, 0xFFFFFFFFu}})
        EXPECT_EQ(POVFromHat(c.Hat), c.POV) << int(c.Hat);
}

TEST(SdlInput, OpensWithoutDevicesAndWithoutAWindow)
{
    TSdlInput input;
    auto keyboard = input.OpenKeyboard(true);
    ASSERT_NE(keyboard, nullptr);
    std::array<std::uint8_t, 256> flags;
    flags.fill(128);
    EXPECT_EQ(keyboard->Read(flags), TSourceRead::Ok);
    for (std::uint8_t f : flags)
        EXPECT_EQ(f, 0); // no window has the focus, so no key is down
    EXPECT_TRUE(keyboard->Acquire());

    EXPECT_EQ(input.OpenJoystick(-1, true), nullptr);
    // A position beyond the attached devices: the source waits for one there, lost till then.
    auto far = input.OpenJoystick(1000, false);
    ASSERT_NE(far, nullptr);
    TJoystickReading reading;
    EXPECT_EQ(far->Read(reading), TSourceRead::Lost);
    EXPECT_FALSE(far->Acquire());
    // Whatever this machine has attached, asking for the first stick must be harmless, and a
    // stick that is there reads within the raw range.
    auto stick = input.OpenJoystick(0, true);
    ASSERT_NE(stick, nullptr);
    if (stick->Read(reading) == TSourceRead::Ok) {
        EXPECT_GE(reading.X, JoystickAxisMin);
        EXPECT_LE(reading.X, JoystickAxisMax);
    }
}

TEST(HeadlessInput, ScriptedSourcesFollowTheirSettings)
{
    THeadlessInput input;
    auto keyboard = input.OpenKeyboard(false);
    auto stick = input.OpenJoystick(0, false);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(input.OpenJoystick(1, false), nullptr);
    EXPECT_EQ(input.OpenSources, 2);

    input.SetKey(163, true);
    input.SetKey(-1, true); // ignored
    input.SetKey(256, true);
    std::array<std::uint8_t, 256> flags{};
    ASSERT_EQ(keyboard->Read(flags), TSourceRead::Ok);
    EXPECT_EQ(flags[163], 128);
    EXPECT_EQ(flags[17], 128);
    EXPECT_EQ(flags[162], 0);

    input.SetStick(-40000, 40000, 5);
    input.SetButtons(0x80000001u);
    TJoystickReading reading;
    ASSERT_EQ(stick->Read(reading), TSourceRead::Ok);
    EXPECT_EQ(reading.X, -32768);
    EXPECT_EQ(reading.Y, 32767);
    EXPECT_EQ(reading.Z, 5);
    EXPECT_EQ(reading.Buttons, 0x80000001u);

    input.LoseDevices();
    EXPECT_EQ(keyboard->Read(flags), TSourceRead::Lost);
    EXPECT_TRUE(keyboard->Acquire());
    EXPECT_EQ(keyboard->Read(flags), TSourceRead::Ok);

    input.SetJoystickCount(0);
    EXPECT_EQ(stick->Read(reading), TSourceRead::Lost);
    EXPECT_FALSE(stick->Acquire());
    input.SetJoystickCount(1);
    EXPECT_TRUE(stick->Acquire());
    EXPECT_EQ(stick->Read(reading), TSourceRead::Ok);

    stick.reset();
    keyboard.reset();
    EXPECT_EQ(input.OpenSources, 0);
}
