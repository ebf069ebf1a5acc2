// Game controllers through the SDL input backend: the controller layout, a flight stick with and
// without a mapping, and devices plugged in and pulled out while the sources are open.
#include "VirtualPad.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlKeyMap.h"
#include "run/PlayerSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An environment variable set (or, empty, removed) for the rest of the process.
int SetVariable(const char* name, const std::string& value)
{
#ifdef _WIN32
    return _putenv_s(name, value.c_str());
#else
    return value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1);
#endif
}
TSdlKeyBindings GameKeys()
{
    return TSdlKeyBindings(DefaultPlayerSettings(KeyFromName).Keys);
}

struct TRead {
    TSourceRead Result = TSourceRead::Failed;
    TJoystickReading Reading;
    std::vector<int> Keys; // codes down on the keyboard source
};

// One update as the input component does it: the joystick (re-acquired once when lost), then
// the keyboard.
TRead ReadBoth(TJoystickSource& stick, TKeyboardSource& keyboard)
{
    TRead r;
    r.Result = stick.Read(r.Reading);
    if (r.Result == TSourceRead::Lost && stick.Acquire())
        r.Result = stick.Read(r.Reading);
    std::array<std::uint8_t, 256> flags{};
    EXPECT_EQ(keyboard.Read(flags), TSourceRead::Ok);
    for (int code = 0; code < 256; ++code)
        if (flags[static_cast<std::size_t>(code)])
            r.Keys.push_back(code);
    return r;
}
} // namespace

TEST(SdlController, ControllerLayout)
{
    TControllerSubsystem sdl;
    TVirtualPad pad;
    ASSERT_TRUE(SDL_IsGameController(0));
    pad.Release();
    TSdlInput input(GameKeys());
    auto stick = input.OpenJoystick(0, true);
    auto keyboard = input.OpenKeyboard(true);
    ASSERT_NE(stick, nullptr);

    struct Case {
        const char* What;
        std::function<void()> Hold;
        std::int32_t X, Y;
        std::uint32_t Buttons;
        std::vector<int> Keys;
    };
    const std::int32_t Min = JoystickAxisMin, Max = JoystickAxisMax;
    const Case cases[] = {
        {"nothing held", [] {}, 0, 0, 0, {}},
        {"left stick",
         [&] {
             pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
             pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 300);
         },
         -20000,
         300,
         0,
         {}},
        {"right stick is not read",
         [&] { pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000); },
         0,
         0,
         0,
         {}},
        {"d-pad left", [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, Min, 0, 0, {}},
        {"d-pad right over the stick",
         [&] {
             pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
             pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
         },
         Max,
         0,
         0,
         {}},
        {"d-pad up and down",
         [&] {
             pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
             pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
             pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 1234);
         },
         0,
         1234,
         0,
         {}},
        {"south button fires", [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }, 0, 0, 1, {}},
        {"other buttons are not read",
         [&] {
             pad.Button(SDL_CONTROLLER_BUTTON_B, true);
             pad.Button(SDL_CONTROLLER_BUTTON_X, true);
             pad.Button(SDL_CONTROLLER_BUTTON_START, true);
         },
         0,
         0,
         0,
         {}},
        {"right shoulder raises the speed",
         [&] { pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true); },
         0,
         0,
         0,
         {107}},
        {"left shoulder lowers it",
         [&] { pad.Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true); },
         0,
         0,
         0,
         {109}},
        {"right trigger pressed",
         [&] { pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); },
         0,
         0,
         0,
         {107}},
        {"left trigger pressed",
         [&] { pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767); },
         0,
         0,
         0,
         {109}},
        {"a trigger at half its travel is not pressed",
         [&] {
             pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
             pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
         },
         0,
         0,
         0,
         {}},
        {"both speeds and fire",
         [&] {
             pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
             pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
             pad.Button(SDL_CONTROLLER_BUTTON_A, true);
         },
         0,
         0,
         1,
         {107, 109}},
    };
    for (const Case& c : cases) {
        pad.Release();
        c.Hold();
        const TRead r = ReadBoth(*stick, *keyboard);
        ASSERT_EQ(r.Result, TSourceRead::Ok) << c.What;
        EXPECT_EQ(r.Reading.X, c.X) << c.What;
        EXPECT_EQ(r.Reading.Y, c.Y) << c.What;
        EXPECT_EQ(r.Reading.Buttons, c.Buttons) << c.What;
        EXPECT_EQ(r.Keys, c.Keys) << c.What;
    }
}

TEST(SdlController, FlightStickRawWithoutAMappingAndMappedWithOne)
{
    TControllerSubsystem sdl;
    // Three axes (X, Y, throttle), four buttons, a hat: no mapping is built in for it.
    TVirtualPad stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
    ASSERT_FALSE(SDL_IsGameController(0));
    TSdlInput input(GameKeys());
    auto keyboard = input.OpenKeyboard(true);
    {
        // Raw: its first axis turns, its first button fires, whatever its layout.
        auto source = input.OpenJoystick(0, true);
        stick.Axis(0, -32768);
        stick.Axis(1, 100);
        stick.Axis(2, 32767);
        stick.Button(0, true);
        stick.Button(3, true);
        stick.Hat(0, SDL_HAT_RIGHT);
        const TRead r = ReadBoth(*source, *keyboard);
        ASSERT_EQ(r.Result, TSourceRead::Ok);
        EXPECT_EQ(r.Reading.X, -32768);
        EXPECT_EQ(r.Reading.Y, 100);
        EXPECT_EQ(r.Reading.Z, 32767);
        EXPECT_EQ(r.Reading.POV, 9000u);
        EXPECT_EQ(r.Reading.Buttons, 0b1001u);
        EXPECT_TRUE(r.Keys.empty());
    }

    // A mapping for it, as a mappings file holds it: then it is read as a controller.
    char guid[33];
    SDL_JoystickGetGUIDString(stick.Guid(), guid, sizeof guid);
    const std::string mappings =
        "# flight sticks\n"
        "0300000000000000000000000000ffff,Another Stick,a:b0,leftx:a0,platform:" +
        std::string(std::string_view(SDL_GetPlatform()) == "Windows" ? "Linux" : "Windows") +
        ",\n" + std::string(guid) +
        ",Test Flight Stick,a:b2,leftx:a1,lefty:a0,righttrigger:a2,leftshoulder:b3,"
        "dpleft:h0.8,dpright:h0.2,platform:" +
        std::string(SDL_GetPlatform()) + ",\n";
    std::string error;
    EXPECT_EQ(input.AddControllerMappings(
                  {reinterpret_cast<const std::uint8_t*>(mappings.data()), mappings.size()}, error),
              1)
        << error;
    auto source = input.OpenJoystick(0, true);
    ASSERT_TRUE(SDL_IsGameController(0)); // SDL learns the mapping as the device opens
    stick.Axis(0, 5);                     // now its lefty
    stick.Axis(1, -25000);                // its leftx
    stick.Axis(2, 32767);                 // its right trigger
    stick.Button(0, true);                // not mapped
    stick.Button(2, true);                // its south button
    stick.Button(3, false);               // its left shoulder
    stick.Hat(0, SDL_HAT_CENTERED);
    TRead r = ReadBoth(*source, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok);
    EXPECT_EQ(r.Reading.X, -25000);
    EXPECT_EQ(r.Reading.Y, 5);
    EXPECT_EQ(r.Reading.Buttons, 1u);
    EXPECT_EQ(r.Keys, std::vector<int>{107});

    stick.Hat(0, SDL_HAT_RIGHT);
    stick.Button(3, true);
    stick.Axis(2, -32768);
    r = ReadBoth(*source, *keyboard);
    EXPECT_EQ(r.Reading.X, JoystickAxisMax);
    EXPECT_EQ(r.Keys, std::vector<int>{109});

    // Mappings that cannot be read add nothing and say why.
    const std::string none = "no mapping here\n";
    EXPECT_EQ(input.AddControllerMappings(
                  {reinterpret_cast<const std::uint8_t*>(none.data()), none.size()}, error),
              0);
    EXPECT_EQ(input.AddControllerMappings({}, error), 0);
}

// A mappings file of twenty thousand devices: SDL, which searches its list of mappings on every
// addition, is handed only the one for the device attached, as it is opened.
TEST(SdlController, ABigMappingsFileGivesSdlOnlyTheMappingOfTheDevice)
{
    TControllerSubsystem sdl;
    TVirtualPad stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
    char guid[33];
    SDL_JoystickGetGUIDString(stick.Guid(), guid, sizeof guid);
    std::string mappings;
    for (int d = 0; d < 20000; ++d) {
        char other[33];
        std::snprintf(other, sizeof other, "05000000%08x0000abcd00000000", d);
        mappings += std::string(other) + ",Pad " + std::to_string(d) +
                    ",a:b0,platform:" + SDL_GetPlatform() + ",\n";
    }
    mappings += std::string(guid) +
                ",Test Flight Stick,a:b2,leftx:a1,platform:" + SDL_GetPlatform() + ",\n";
    TSdlInput input(GameKeys());
    const int before = SDL_GameControllerNumMappings();
    std::string error;
    EXPECT_EQ(input.AddControllerMappings(
                  {reinterpret_cast<const std::uint8_t*>(mappings.data()), mappings.size()}, error),
              20001)
        << error;
    auto source = input.OpenJoystick(0, true);
    auto keyboard = input.OpenKeyboard(true);
    EXPECT_EQ(SDL_GameControllerNumMappings(), before + 1);
    stick.Axis(1, -25000);
    stick.Button(2, true);
    const TRead r = ReadBoth(*source, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok);
    EXPECT_EQ(r.Reading.X, -25000);
    EXPECT_EQ(r.Reading.Buttons, 1u);
}

TEST(SdlController, PluggedInLaterPulledWhileHeldAndTheNextTakesOver)
{
    TControllerSubsystem sdl;
    ASSERT_EQ(SDL_NumJoysticks(), 0);
    TSdlInput input(GameKeys());
    EXPECT_EQ(input.OpenJoystick(-1, true), nullptr);
    // Asked for while nothing is attached: the source is there and reads as lost.
    auto stick = input.OpenJoystick(0, true);
    auto keyboard = input.OpenKeyboard(true);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(ReadBoth(*stick, *keyboard).Result, TSourceRead::Lost);
    EXPECT_FALSE(stick->Acquire());

    auto first = std::make_unique<TVirtualPad>();
    first->Release();
    first->Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    first->Button(SDL_CONTROLLER_BUTTON_A, true);
    first->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    TRead r = ReadBoth(*stick, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok);
    EXPECT_EQ(r.Reading.X, -30000);
    EXPECT_EQ(r.Reading.Buttons, 1u);
    EXPECT_EQ(r.Keys, std::vector<int>{107});

    // A second one plugged in meanwhile waits: the first stays the game's.
    auto second = std::make_unique<TVirtualPad>();
    second->Release();
    second->Axis(SDL_CONTROLLER_AXIS_LEFTX, 31000);
    r = ReadBoth(*stick, *keyboard);
    EXPECT_EQ(r.Reading.X, -30000);

    // Pulled while turning, firing and raising the speed: nothing is held from the next read on.
    first->Pull();
    r = ReadBoth(*stick, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok); // the second took over at once
    EXPECT_EQ(r.Reading.X, 31000);
    EXPECT_EQ(r.Reading.Buttons, 0u);
    EXPECT_TRUE(r.Keys.empty());

    second->Pull();
    r = ReadBoth(*stick, *keyboard);
    EXPECT_EQ(r.Result, TSourceRead::Lost);
    EXPECT_TRUE(r.Keys.empty());

    // Plugged in again.
    TVirtualPad third;
    third.Release();
    third.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    r = ReadBoth(*stick, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok);
    EXPECT_EQ(r.Reading.X, JoystickAxisMin);
}

TEST(SdlController, MappingFromTheEnvironment)
{
    char guid[33] = {};
    {
        TControllerSubsystem sdl;
        TVirtualPad stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
        SDL_JoystickGetGUIDString(stick.Guid(), guid, sizeof guid);
        ASSERT_FALSE(SDL_IsGameController(0));
    }
    // SDL reads the variable when its controller subsystem starts.
    ASSERT_EQ(SetVariable("SDL_GAMECONTROLLERCONFIG",
                          std::string(guid) + ",Stick From The Environment,a:b1,leftx:a2,"),
              0);
    {
        TControllerSubsystem sdl;
        TVirtualPad stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
        EXPECT_TRUE(SDL_IsGameController(0));
        TSdlInput input(GameKeys());
        auto source = input.OpenJoystick(0, true);
        auto keyboard = input.OpenKeyboard(true);
        stick.Axis(0, 1000);
        stick.Axis(2, -20000);
        stick.Button(0, true);
        stick.Button(1, true);
        const TRead r = ReadBoth(*source, *keyboard);
        ASSERT_EQ(r.Result, TSourceRead::Ok);
        EXPECT_EQ(r.Reading.X, -20000);
        EXPECT_EQ(r.Reading.Buttons, 1u);
    }
    SetVariable("SDL_GAMECONTROLLERCONFIG", "");
}

namespace {
// SDL cannot be told to refuse a device it lists as a controller, so the refusal is staged: the
// allocation of the controller's axis table (only SDL_GameControllerOpen asks for axes times a
// pointer) fails once, after SDL found the mapping and before the controller exists.
class TControllerOpenRefused {
public:
    explicit TControllerOpenRefused(int axes)
    {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        axes_ = static_cast<std::size_t>(axes);
        armed_ = true;
        struck_ = false;
        EXPECT_EQ(SDL_SetMemoryFunctions(malloc_, Calloc, realloc_, free_), 0) << SDL_GetError();
    }
    ~TControllerOpenRefused() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    TControllerOpenRefused(const TControllerOpenRefused&) = delete;
    TControllerOpenRefused& operator=(const TControllerOpenRefused&) = delete;

    static bool Struck() { return struck_; }

private:
    static void* SDLCALL Calloc(std::size_t count, std::size_t size)
    {
        if (armed_ && count == axes_ && size == sizeof(void*)) {
            armed_ = false;
            struck_ = true;
            return nullptr;
        }
        return calloc_(count, size);
    }

    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::atomic<std::size_t> axes_ = 0;
    static inline std::atomic<bool> armed_ = false, struck_ = false;
};
} // namespace

TEST(SdlController, ADeviceListedAsAControllerThatCannotOpenAsOneIsReadAsAJoystick)
{
    TControllerSubsystem sdl;
    TVirtualPad pad;
    ASSERT_TRUE(SDL_IsGameController(0));
    pad.Release();
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 700);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    TSdlInput input(GameKeys());
    std::unique_ptr<TJoystickSource> stick;
    {
        TControllerOpenRefused refused(SDL_CONTROLLER_AXIS_MAX);
        stick = input.OpenJoystick(0, true);
        ASSERT_TRUE(refused.Struck()) << "SDL was never asked to open the device as a controller";
    }
    ASSERT_NE(stick, nullptr);
    auto keyboard = input.OpenKeyboard(true);
    // Read raw: its first axes are the stick, and every button counts, B (raw button 2) too,
    // which the controller layout leaves out.
    const TRead r = ReadBoth(*stick, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok);
    EXPECT_EQ(r.Reading.X, -20000);
    EXPECT_EQ(r.Reading.Y, 700);
    EXPECT_EQ(r.Reading.Buttons, 0b11u);
    EXPECT_TRUE(r.Keys.empty());
}

// A joystick without a mapping, pulled out while it turns and fires: from the next read on
// nothing is held, and the next unmapped one plugged in takes over.
TEST(SdlController, AnUnmappedJoystickPulledWhileFiring)
{
    TControllerSubsystem sdl;
    auto first = std::make_unique<TVirtualPad>(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
    ASSERT_FALSE(SDL_IsGameController(0));
    TSdlInput input(GameKeys());
    auto stick = input.OpenJoystick(0, true);
    auto keyboard = input.OpenKeyboard(true);
    first->Axis(0, JoystickAxisMax);
    first->Button(0, true);
    first->Hat(0, SDL_HAT_UP);
    TRead r = ReadBoth(*stick, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok);
    ASSERT_EQ(r.Reading.X, JoystickAxisMax);
    ASSERT_EQ(r.Reading.Buttons, 1u);

    first->Pull();
    for (int read = 0; read < 3; ++read) {
        TJoystickReading reading;
        EXPECT_EQ(stick->Read(reading), TSourceRead::Lost) << "read " << read;
        EXPECT_FALSE(stick->Acquire()) << "read " << read;
    }

    TVirtualPad second(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 2, 0);
    second.Axis(1, JoystickAxisMin);
    second.Button(1, true);
    r = ReadBoth(*stick, *keyboard);
    ASSERT_EQ(r.Result, TSourceRead::Ok);
    EXPECT_EQ(r.Reading.X, 0);
    EXPECT_EQ(r.Reading.Y, JoystickAxisMin);
    EXPECT_EQ(r.Reading.POV, 0xFFFFFFFFu) << "the first one's hat";
    EXPECT_EQ(r.Reading.Buttons, 0b10u);
}

// Devices with nothing to read (no axes, no buttons, no hat), with and without a mapping: they
// read as a centred stick with nothing pressed, and the keyboard flies as before.
TEST(SdlController, ADeviceWithoutAxesOrButtons)
{
    for (const SDL_JoystickType type :
         {SDL_JOYSTICK_TYPE_FLIGHT_STICK, SDL_JOYSTICK_TYPE_GAMECONTROLLER}) {
        SCOPED_TRACE(type);
        TControllerSubsystem sdl;
        auto empty = std::make_unique<TVirtualPad>(type, 0, 0, 0);
        ASSERT_EQ(SDL_IsGameController(0), type == SDL_JOYSTICK_TYPE_GAMECONTROLLER);
        TSdlInput input(GameKeys());
        auto stick = input.OpenJoystick(0, true);
        auto keyboard = input.OpenKeyboard(true);
        ASSERT_NE(stick, nullptr);
        for (int read = 0; read < 2; ++read) {
            const TRead r = ReadBoth(*stick, *keyboard);
            ASSERT_EQ(r.Result, TSourceRead::Ok) << SDL_GetError();
            EXPECT_EQ(r.Reading.X, 0);
            EXPECT_EQ(r.Reading.Y, 0);
            EXPECT_EQ(r.Reading.Z, 0);
            EXPECT_EQ(r.Reading.POV, 0xFFFFFFFFu);
            EXPECT_EQ(r.Reading.Buttons, 0u);
            EXPECT_TRUE(r.Keys.empty());
        }
        // It holds its position as any device does: a real one behind it waits until it goes.
        TVirtualPad real(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
        real.Button(0, true);
        EXPECT_EQ(ReadBoth(*stick, *keyboard).Reading.Buttons, 0u);
        empty->Pull();
        const TRead r = ReadBoth(*stick, *keyboard);
        ASSERT_EQ(r.Result, TSourceRead::Ok);
        EXPECT_EQ(r.Reading.Buttons, 1u);
    }
}
