// The whole game flown by virtual controllers through the SDL input backend and recorded as the
// real program records: a controller plugged in after the start, pulled out while turning and
// firing, the next one taking over. The trace must be tick for tick the trace of the same flight
// on the keyboard, and the recording must replay to it exactly.
#include "VirtualPad.h"
#include "flights/InputRecording.h"
#include "flights/InputScript.h"
#include "flights/Trace.h"
#include "game/GameRig.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlKeyMap.h"
#include "run/Pause.h"
#include "run/PlayerSettings.h"
#include "run/ProgramKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace gamerig;

namespace {
// One stretch of the flight: what happens to the controllers before its first tick, and the
// keys that fly the same on the keyboard.
struct TStretch {
    int First, Last;
    std::function<void()> Controllers;
    std::vector<int> Keys;
};

// Trace rows of the stretches flown on a rig, one per tick; after is called after each tick.
std::vector<std::string> Fly(TGameRig& rig, const std::vector<TStretch>& flight,
                             const std::function<void(int tick)>& before,
                             const std::function<void()>& after)
{
    std::vector<std::string> rows;
    for (const TStretch& s : flight)
        for (int tick = s.First; tick <= s.Last; ++tick) {
            if (tick == s.First && s.Controllers)
                s.Controllers();
            before(tick);
            rig.Tick();
            rows.push_back(TraceRow(*rig.form, tick));
            after();
        }
    return rows;
}

int Column(const std::string& row, int column)
{
    std::istringstream in(row);
    std::string field;
    for (int i = 0; i <= column; ++i)
        std::getline(in, field, ',');
    return std::stoi(field);
}
constexpr int AngleColumn = 3, FireDelayColumn = 5;
} // namespace

TEST(ControllerFlight, PluggedPulledAndReplaced)
{
    TControllerSubsystem sdl;
    std::unique_ptr<TVirtualPad> first, second, third;
    const auto plug = [](std::unique_ptr<TVirtualPad>& pad) {
        pad = std::make_unique<TVirtualPad>();
        pad->Release();
    };
    const std::vector<TStretch> flight = {
        {1, 10, {}, {}}, // no controller yet
        {11,
         20,
         [&] {
             plug(first);
             first->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
         },
         {VkRight}},
        {21,
         30,
         [&] {
             first->Release();
             first->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
             first->Button(SDL_CONTROLLER_BUTTON_A, true);
         },
         {VkLeft, VkSpace}},
        {31,
         40,
         [&] {
             first->Release();
             first->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
         },
         {VkAdd}},
        {41,
         50,
         [&] {
             first->Release();
             first->Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
             first->Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
         },
         {VkSubtract, VkRight}},
        {51,
         55,
         [&] {
             first->Release();
             first->Axis(SDL_CONTROLLER_AXIS_LEFTX, -16000);
         },
         {}}, // within the dead zone
        {56,
         60,
         [&] {
             first->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
             first->Button(SDL_CONTROLLER_BUTTON_A, true);
             first->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
         },
         {VkLeft, VkSpace, VkSubtract}},
        {61, 70, [&] { first->Pull(); }, {}}, // pulled while turning, firing and slowing
        {71,
         80,
         [&] {
             plug(second);
             second->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
             second->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
         },
         {VkLeft, VkAdd}},
        {81,
         90,
         [&] {
             second->Release();
             plug(third);
             third->Button(SDL_CONTROLLER_BUTTON_A, true);
         },
         {}},                                          // the third waits
        {91, 110, [&] { second->Pull(); }, {VkSpace}}, // and takes over
    };

    // On the controllers, through the SDL backend and the recording, as the program records.
    TSdlInput sdlInput(TSdlKeyBindings(DefaultPlayerSettings(KeyFromName).Keys));
    TRecordingInput recording(sdlInput);
    std::ostringstream recorded;
    TInputRecordWriter writer(recorded);
    std::vector<std::string> padRows;
    {
        TGameRig rig(false, TForm1Data::Embedded(), &recording);
        rig.Start();
        recording.TakeTick(); // the reads of the start belong to no tick
        padRows = Fly(
            rig, flight, [](int) {}, [&] { writer.Add(recording.TakeTick()); });
        writer.Finish();
    }

    // The same on the keyboard.
    std::vector<std::string> keyRows;
    {
        TGameRig rig;
        rig.Start();
        std::vector<TStretch> keyFlight;
        for (const TStretch& s : flight)
            keyFlight.push_back({s.First,
                                 s.Last,
                                 [&rig, k = s.Keys] {
                                     rig.input.ReleaseKeys();
                                     for (int code : k)
                                         rig.input.SetKey(code, true);
                                 },
                                 {}});
        keyRows = Fly(
            rig, keyFlight, [](int) {}, [] {});
    }
    ASSERT_EQ(padRows.size(), 110u);
    for (std::size_t i = 0; i < padRows.size(); ++i)
        ASSERT_EQ(padRows[i], keyRows[i]) << "tick " << i + 1;

    // The recording replays to the same trace without any controller.
    const TInputScript script = TInputScript::Parse(recorded.str());
    std::vector<std::string> replayRows;
    {
        TGameRig rig;
        rig.Start();
        replayRows = Fly(
            rig, {{1, 110, {}, {}}},
            [&](int tick) {
                const TInputScript::TTickInput held = script.At(tick);
                rig.input.SetKeys(held.Keys);
                rig.input.SetStick(held.StickX, held.StickY);
                rig.input.SetButtons(held.Buttons);
            },
            [] {});
    }
    EXPECT_EQ(replayRows, padRows) << recorded.str();

    // And the flight is the one meant: turns, shots and their stops where the controllers were.
    const auto angle = [&](int tick) { return Column(padRows[tick - 1], AngleColumn); };
    const auto fireDelay = [&](int tick) { return Column(padRows[tick - 1], FireDelayColumn); };
    EXPECT_EQ(angle(10), 0);
    EXPECT_EQ(angle(20), 10); // ten ticks of d-pad right
    EXPECT_EQ(angle(30), 0);  // ten of the stick full left
    EXPECT_EQ(angle(50), 10); // the stick beyond the dead zone
    EXPECT_EQ(angle(55), 10); // within it: no turn
    EXPECT_EQ(angle(60), 5);
    EXPECT_EQ(angle(70), 5);               // pulled: no turn at once
    EXPECT_EQ(angle(80), 256 - 5 + 1 + 0); // ten left from 5: 4 ... 0, 256 ... 252
    EXPECT_EQ(angle(110), angle(80));
    EXPECT_EQ(fireDelay(21), 10); // a shot in the first tick of A held
    EXPECT_EQ(fireDelay(56), 10); // and again at 56
    for (int tick = 61; tick <= 90; ++tick)
        EXPECT_NE(fireDelay(tick), 10) << "a shot at " << tick << " without a controller's A";
    EXPECT_EQ(fireDelay(91), 10); // the third controller fires
    // The recording holds the speed buttons as the speed keys.
    EXPECT_NE(recorded.str().find("31-40 107\n"), std::string::npos) << recorded.str();
    EXPECT_NE(recorded.str().find("56-60 109\n"), std::string::npos) << recorded.str();
}

// A controller pulled while the ticks stand still, paused by the player or with the window in the
// background, turning, firing and raising the speed: when the ticks go on, nothing of it is held,
// and a controller plugged in meanwhile flies from the first tick.
TEST(ControllerFlight, PulledWhilePausedOrInTheBackground)
{
    enum class Stop { Paused, Background };
    for (const Stop stop : {Stop::Paused, Stop::Background})
        for (const bool another : {false, true}) {
            SCOPED_TRACE(testing::Message() << (stop == Stop::Paused ? "paused" : "background")
                                            << (another ? ", another plugged in" : ""));
            TControllerSubsystem sdl;
            TSdlInput sdlInput(TSdlKeyBindings(DefaultPlayerSettings(KeyFromName).Keys));
            TLoopRig rig(false, &sdlInput);
            TPause pause(*rig.form);
            AddProgramKeys(*rig.form, pause, [] {});
            struct TAfter {
                std::int32_t Angle, FireDelay;
                bool SpeedUp;
            };
            std::vector<TAfter> after;
            rig.form->DXTimer->AfterTimer = [&] {
                ++rig.Ticks;
                after.push_back({rig.Player().Angle, rig.Player().FireDelay,
                                 rig.form->DXInput->Keyboard->KeyPressed(VkAdd)});
            };
            auto first = std::make_unique<TVirtualPad>();
            first->Release();
            first->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
            first->Button(SDL_CONTROLLER_BUTTON_A, true);
            first->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
            for (int i = 0; i < 3; ++i)
                rig.IdleAfter(5);
            ASSERT_EQ(rig.Ticks, 3);
            ASSERT_EQ(after[2].Angle, 256 - 2);
            ASSERT_EQ(after[0].FireDelay, 10);
            ASSERT_TRUE(after[2].SpeedUp);

            if (stop == Stop::Paused) {
                rig.Send(TWindowEvent::Kind::KeyDown, VkP);
            } else {
                rig.window.SetForeground(false);
                rig.Send(TWindowEvent::Kind::Deactivate);
            }
            rig.IdleAfter(50);
            first->Pull();
            std::unique_ptr<TVirtualPad> second;
            if (another) {
                second = std::make_unique<TVirtualPad>();
                second->Release();
                second->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
            }
            rig.IdleAfter(50);
            ASSERT_EQ(rig.Ticks, 3) << "ticks while stopped";
            if (stop == Stop::Paused) {
                rig.Send(TWindowEvent::Kind::KeyDown, VkP);
            } else {
                rig.window.SetForeground(true);
                rig.Send(TWindowEvent::Kind::Activate);
            }
            rig.IdleAfter(0);
            for (int i = 0; i < 30; ++i)
                rig.IdleAfter(5);
            ASSERT_EQ(rig.Ticks, 33);
            for (std::size_t tick = 4; tick <= 33; ++tick) {
                const TAfter& now = after[tick - 1];
                const TAfter& before = after[tick - 2];
                EXPECT_EQ(now.Angle, another ? (before.Angle + 1) % 257 : before.Angle)
                    << "tick " << tick;
                EXPECT_LE(now.FireDelay, before.FireDelay) << "a shot at tick " << tick;
                EXPECT_FALSE(now.SpeedUp) << "tick " << tick;
            }
        }
}
