// The timeline of a watched flight: speeds change how many ticks run each second and never what a
// tick does, steps go one tick on and back, the keys reach every control, flying on hands the
// game over, the title line tells where the flight stands; and --from on the command line.
#include "core/FrameHash.h"
#include "flights/FlightPlayback.h"
#include "flights/Trace.h"
#include "game/GameRig.h"
#include "run/CommandLine.h"
#include "run/Pause.h"
#include "run/ProgramKeys.h"
#include "run/Timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gamerig;

namespace {
// Each line is a range of ticks and the code of a key held during it. Ranges may overlap: from
// tick 600 both 39 and 37 are held. The highest tick makes the flight 900 ticks long, which at 5
// ms a tick is 4.5 s.
const std::string Flight = "1-900 39\n100-700 32\n300-500 107\n600-900 37\n";

// The whole program on a headless platform with the clock moved by hand, so the number of ticks
// depends on the calls a test makes and not on the machine.
struct TTimelineRig {
    explicit TTimelineRig(bool goOn = false)
        : playback(TInputScript::Parse(Flight), headless.Input, goOn)
    {
        TPlatform platform = headless.Platform();
        // The form reads its keys from the playback and not from the headless input. The playback
        // is given that input as well, and after the hand-over the keys set there steer the
        // aircraft.
        platform.Input = &playback.Input();
        application = std::make_unique<TApplication>(platform);
        form = std::make_unique<TForm1>(*application);
        pause = std::make_unique<TPause>(*form);
        AddProgramKeys(*form, *pause, {});
        // Logs the state after a timer tick under the number that AfterTick returns. In a flight
        // played straight from the start, tick n is therefore found at Rows[n - 1].
        form->DXTimer->AfterTimer = [this] {
            const std::int64_t tick = playback.AfterTick(*form);
            Rows.push_back(TraceRow(*form, tick));
        };
        playback.Start(*form);
        timeline = std::make_unique<TTimeline>(*form, playback, *pause);
        AddTimelineKeys(*form, *timeline);
        timeline->Changed = [this] { ++Told; };
        form->Show();
    }
    // The loop for so many milliseconds of the clock, a millisecond at a time.
    void RunFor(int ms)
    {
        // Ends early once the program has terminated, so a caller may ask for more time than the
        // flight lasts.
        for (int i = 0; i < ms && !application->Terminated(); ++i) {
            headless.Clock.Advance(1);
            // Waiting messages are handled before the idle call that lets the timer run.
            while (application->HandleMessage()) {
            }
            application->Idle();
        }
    }
    // Handles the key without moving the clock or calling Idle, so a change of tick seen after it
    // comes from the key alone.
    void Press(std::uint16_t key, TShiftState shift = 0)
    {
        headless.Window.PushEvent({TWindowEvent::Kind::KeyDown, key, shift});
        while (application->HandleMessage()) {
        }
    }
    std::string Hash() const { return FrameHash(headless.Window.Frame()); }

    // Has to be declared before playback, whose constructor takes headless.Input: members are made
    // in the order of their declaration.
    THeadlessPlatform headless;
    TFlightPlayback playback;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TPause> pause;
    std::unique_ptr<TTimeline> timeline;
    std::vector<std::string> Rows;
    int Told = 0;
};

// Every tick's row of the flight played straight, index = tick - 1.
std::vector<std::string> StraightRows()
{
    TTimelineRig rig;
    // 5000 ms is more than the flight's 4500 ms, so the last tick is certain to be in the rows.
    rig.RunFor(5 * 1000);
    return rig.Rows;
}
} // namespace

TEST(Timeline, SpeedsRunFewerOrMoreTicksAndNeverOtherOnes)
{
    const std::vector<std::string> straight = StraightRows();
    // The loops below index this list by tick, so a wrong length has to stop the test here.
    ASSERT_EQ(straight.size(), 900u);
    struct Case {
        int Speed;
        std::string Name;
        std::size_t TicksIn400Ms;
    };
    // Speed 3 is the normal one: 400 ms at 5 ms a tick are 80 ticks. Each step up doubles that and
    // each step down halves it, from 10 ticks at speed 0 to 640 at speed 6.
    for (const Case& c :
         {Case{0, "1/8", 10}, Case{1, "1/4", 20}, Case{2, "1/2", 40}, Case{3, "1", 80},
          Case{4, "2", 160}, Case{5, "4", 320}, Case{6, "8", 640}}) {
        SCOPED_TRACE(c.Name);
        TTimelineRig rig;
        // A few ticks at normal speed first, so the change comes in mid-flight. Even 640 ticks
        // more stay short of the flight's 900.
        rig.RunFor(20);
        rig.timeline->SetSpeed(c.Speed);
        EXPECT_EQ(rig.timeline->SpeedName(), c.Name);
        const std::size_t before = rig.Rows.size();
        rig.RunFor(400);
        EXPECT_NEAR(static_cast<double>(rig.Rows.size() - before),
                    static_cast<double>(c.TicksIn400Ms), 8.0);
        // Compares from the first tick on, so a skipped, repeated or altered tick fails at its own
        // number.
        for (std::size_t i = 0; i < rig.Rows.size(); ++i)
            ASSERT_EQ(rig.Rows[i], straight[i]) << "tick " << i + 1;
    }
}

TEST(Timeline, StepsPauseAndGoOneTickOnAndBack)
{
    const std::vector<std::string> straight = StraightRows();
    TTimelineRig rig;
    rig.RunFor(500);
    rig.timeline->StepForward();
    ASSERT_TRUE(rig.timeline->Paused());
    const std::int64_t at = rig.timeline->Tick();
    // The step has run tick number at, whose straight row is at index at - 1.
    EXPECT_EQ(rig.Rows.back(), straight[static_cast<std::size_t>(at - 1)]);
    rig.RunFor(100);
    EXPECT_EQ(rig.timeline->Tick(), at) << "paused";
    const std::string hereHash = rig.Hash();
    rig.timeline->StepForward();
    EXPECT_EQ(rig.timeline->Tick(), at + 1);
    rig.timeline->StepBack();
    EXPECT_EQ(rig.timeline->Tick(), at);
    EXPECT_EQ(rig.Hash(), hereHash) << "a step back shows the frame of the tick before";
    // Takes the row from the form as it is now and not from Rows: the state itself has to be back
    // at this tick, not just the picture.
    EXPECT_EQ(TraceRow(*rig.form, at), straight[static_cast<std::size_t>(at - 1)]);
    // Two steps on and one back, each of which has to be told at least once.
    EXPECT_GE(rig.Told, 3);
    rig.timeline->GoTo(101);
    // 101 ticks of 5 ms are 0.505 s.
    EXPECT_EQ(rig.timeline->Status(),
              "watching 0.505 s of 4.500 s, tick 101 of 900, speed 1, paused");
}

TEST(Timeline, TheKeysReachEveryControl)
{
    TTimelineRig rig;
    rig.RunFor(100);
    struct Case {
        std::uint16_t Key;
        TShiftState Shift;
        std::int64_t Tick; // -1: unchanged
        int Speed;
        bool Paused;
    };
    const std::int64_t start = rig.timeline->Tick();
    // The rows build on each other, so their order matters. With Shift a step is 200 ticks, one
    // second; a digit jumps to that many tenths of the flight, 5 to tick 450; End stops at 899,
    // one before the last. A held key repeats the steps but not the speed change: the second [
    // leaves speed 2. Jumps leave the pause on until P is pressed again.
    const Case cases[] = {
        {VkP, 0, start, 3, true},
        {VkPeriod, 0, start + 1, 3, true},
        {VkPeriod, ssRepeat, start + 2, 3, true},
        {VkComma, 0, start + 1, 3, true},
        {VkPeriod, ssShift, start + 201, 3, true},
        {VkComma, ssShift, start + 1, 3, true},
        {'5', 0, 450, 3, true},
        {VkHome, 0, 0, 3, true},
        {VkEnd, 0, 899, 3, true},
        {VkOpenBracket, 0, 899, 2, true},
        {VkOpenBracket, ssRepeat, 899, 2, true},
        {VkCloseBracket, 0, 899, 3, true},
        {VkCloseBracket, 0, 899, 4, true},
        {'1', 0, 90, 4, true},
        {VkP, 0, 90, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Key) + " shift " + std::to_string(c.Shift));
        rig.Press(c.Key, c.Shift);
        EXPECT_EQ(rig.timeline->Tick(), c.Tick);
        EXPECT_EQ(rig.timeline->Speed(), c.Speed);
        EXPECT_EQ(rig.timeline->Paused(), c.Paused);
    }
    EXPECT_TRUE(rig.timeline->Watching());
}

TEST(Timeline, EnterFliesOnFromHereAtTheGamesOwnSpeed)
{
    TTimelineRig rig;
    rig.RunFor(100);
    // Three tenths of 900 is tick 270. Speed and pause are changed next so that Enter has both to
    // undo.
    rig.Press('3');
    rig.Press(VkCloseBracket);
    rig.Press(VkP);
    ASSERT_TRUE(rig.timeline->Paused());
    rig.Press(VkReturn);
    EXPECT_FALSE(rig.timeline->Watching());
    EXPECT_FALSE(rig.timeline->Paused());
    EXPECT_EQ(rig.timeline->Speed(), TTimeline::NormalSpeed);
    // The hand-over counts from the first tick the player flies, 271, while the status names the
    // last one watched, 270.
    EXPECT_EQ(rig.playback.HandedOverAt(), 271);
    EXPECT_EQ(rig.timeline->Status(), "flying on from tick 270");
    // The player's keys steer now, and the flight goes on past the recording's end.
    rig.headless.Input.SetKey(VkLeft, true);
    const std::int32_t angle = rig.form->Player->Angle;
    const std::size_t rows = rig.Rows.size();
    rig.RunFor(50);
    // 50 ms give 10 ticks, which shows that the normal speed is back.
    EXPECT_EQ(rig.Rows.size(), rows + 10);
    // Ten ticks of turning left take 10 off an angle that wraps at 257. Adding 257 first keeps the
    // remainder from being negative: from 3 the result is 250.
    EXPECT_EQ(rig.form->Player->Angle, (angle - 10 + 257) % 257);
    // A further 1000 ticks, well beyond the recording's 900, without the program ending.
    rig.RunFor(5000);
    EXPECT_FALSE(rig.application->Terminated());
    // The timeline's keys are the player's own keys now: nothing jumps.
    const std::int64_t tick = rig.playback.Tick();
    // While watching, Home would have gone back to tick 0.
    rig.Press(VkHome);
    EXPECT_EQ(rig.playback.Tick(), tick);
}

TEST(Timeline, FromOnTheCommandLine)
{
    struct Case {
        std::vector<std::string_view> Args;
        std::int64_t From;
        std::string ErrorPart;
    };
    // An empty ErrorPart marks a good command line. From is compared only for those, so its 0 in
    // the error rows has no meaning. The order of --from and --play doesn't matter, and 0 is a
    // valid tick.
    for (const Case& c : {
             Case{{"--play", "f", "--from", "200"}, 200, ""},
             Case{{"--from=0", "--play", "f"}, 0, ""},
             Case{{"--play", "f", "--from", "-1"}, 0, "--from wants a tick"},
             Case{{"--play", "f", "--from", "1.5"}, 0, "--from wants a tick"},
             Case{{"--play", "f", "--from"}, 0, "--from needs a value"},
             Case{{"--from", "20"}, 0, "--from goes with --play"},
             Case{{"--timedemo", "f", "--from", "20"}, 0, "--from goes with --play"},
         }) {
        const TCommandLine line = ParseCommandLine(c.Args);
        if (c.ErrorPart.empty()) {
            ASSERT_EQ(line.Action, TCommandLine::TAction::Play) << line.Error;
            EXPECT_EQ(line.From, c.From);
        } else {
            ASSERT_EQ(line.Action, TCommandLine::TAction::Error);
            EXPECT_NE(line.Error.find(c.ErrorPart), std::string::npos) << line.Error;
        }
    }
    // The help text has to name the option and the timeline's keys, so a control renamed in one
    // place only is noticed here.
    for (const char* part : {"--from TICK", "comma, full stop", "[ and ]", "Enter", "&t=SECONDS"})
        EXPECT_NE(UsageText().find(part), std::string::npos) << part;
}
