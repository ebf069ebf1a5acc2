// Going anywhere in a watched flight: every moment reached by a jump is the moment reached by
// playing there from tick 1 (trace rows, frame hashes and the engine sound's rate, and all the
// ticks after it), a step back shows the tick before, and a flight flown on from a moment is a
// whole flight whose recording and link replay what was seen.
#include "core/FrameHash.h"
#include "flights/FlightLink.h"
#include "flights/FlightPlayback.h"
#include "flights/InputRecording.h"
#include "flights/Trace.h"
#include "game/GameRig.h"
#include "platform/DirectSoundBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace gamerig;

namespace {
std::string GoldenFile(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A minute of everything at once: the gun, turns, speed keys, the stick and its button, each
// changing at random, so that bullets fly across every key frame's boundary.
std::string BusyFlight(std::int64_t ticks)
{
    std::mt19937 random(20270104);
    std::string text;
    std::int64_t tick = 1;
    while (tick <= ticks) {
        const std::int64_t last = std::min<std::int64_t>(ticks, tick + random() % 90);
        const std::string span = std::to_string(tick) + '-' + std::to_string(last);
        const int key = std::vector<int>{32, 37, 39, 107, 109, 72}[random() % 6];
        text += span + ' ' + std::to_string(key) + (random() % 2 ? ",32\n" : "\n");
        if (random() % 4 == 0)
            text += span + " stick " + std::to_string(static_cast<int>(random() % 65536) - 32768) +
                    ' ' + std::to_string(static_cast<int>(random() % 65536) - 32768) + '\n';
        if (random() % 5 == 0)
            text += span + " button 1\n";
        tick = last + 1;
    }
    return text;
}

// The game watching a recorded flight on the headless set, as volantis --play does; the
// recording input between them, as with --record.
struct TWatchRig {
    TWatchRig(const std::string& script, bool sound = false)
        : headless({.Sound = sound}), playback(TInputScript::Parse(script), headless.Input, false),
          recording(playback.Input())
    {
        TPlatform platform = headless.Platform();
        platform.Input = &recording;
        application = std::make_unique<TApplication>(platform);
        form = std::make_unique<TForm1>(*application);
        form->DXTimer->AfterTimer = [this] {
            const std::int64_t tick = playback.AfterTick(*form);
            Seen.push_back({tick, TraceRow(*form, tick), Hash()});
            Read.push_back(recording.TakeTick());
            // The tick's 5 ms of sound, so that shots end as in a real run.
            if (headless.Sound) {
                headless.Sound->Render(TSoundBackend::LoopbackRate / 200);
                const std::vector<std::int16_t> tick = headless.Sound->TakeCaptured();
                Heard.insert(Heard.end(), tick.begin(), tick.end());
            }
        };
        playback.Start(*form);
        form->Show();
    }
    // Ticks until the loop ends or n more ticks have run.
    void Run(std::int64_t n)
    {
        const std::size_t until = Seen.size() + static_cast<std::size_t>(n);
        for (std::int64_t i = 0; i < 10 * n && Seen.size() < until && !application->Terminated();
             ++i) {
            headless.Clock.Advance(5);
            application->Idle();
        }
    }
    std::string Hash() const { return FrameHash(headless.Window.Frame()); }
    std::string Row() const { return TraceRow(*form, playback.Tick()); }

    struct TSeen {
        std::int64_t Tick;
        std::string Row, Hash;
    };
    THeadlessPlatform headless;
    TFlightPlayback playback;
    TRecordingInput recording;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
    std::vector<TSeen> Seen;
    std::vector<TInputScript::TTickInput> Read;
    std::vector<std::int16_t> Heard; // with sound: what each tick's 5 ms rendered
};

// The flight played from tick 1 to its end: each tick's row and frame hash, index = tick.
struct TStraightRun {
    explicit TStraightRun(const std::string& script)
    {
        TWatchRig rig(script);
        rig.Run(TInputScript::Parse(script).LastTick() + 1);
        Rows.push_back({});
        Hashes.push_back({});
        for (const TWatchRig::TSeen& seen : rig.Seen) {
            Rows.push_back(seen.Row);
            Hashes.push_back(seen.Hash);
        }
    }
    std::vector<std::string> Rows, Hashes;
};

// The moments a jump must get right: the first tick, the second, each side of a key frame's
// boundary, the middle, the last but one and the last.
std::vector<std::int64_t> Moments(std::int64_t last)
{
    const std::int64_t k = TKeyFrames::Interval;
    return {1, 2, k - 1, k, k + 1, 3 * k - 1, 3 * k, 3 * k + 1, last / 2, last - 1, last};
}

void ExpectEveryMomentExact(const std::string& script, const std::string& name)
{
    const std::int64_t last = TInputScript::Parse(script).LastTick();
    const TStraightRun straight(script);
    ASSERT_EQ(straight.Rows.size(), static_cast<std::size_t>(last + 1)) << name;
    for (const std::int64_t moment : Moments(last)) {
        SCOPED_TRACE(name + ", tick " + std::to_string(moment));
        TWatchRig rig(script);
        rig.Run(3);
        // Near the end first, which makes the key frames on the way, then back to the moment.
        rig.playback.GoTo(*rig.form, last - 1);
        EXPECT_EQ(rig.Hash(), straight.Hashes[static_cast<std::size_t>(last - 1)]);
        rig.playback.GoTo(*rig.form, moment);
        ASSERT_EQ(rig.playback.Tick(), moment);
        EXPECT_EQ(rig.Row(), straight.Rows[moment]);
        EXPECT_EQ(rig.Hash(), straight.Hashes[moment]);
        // Played on from there: the straight run's ticks.
        const std::size_t before = rig.Seen.size();
        rig.Run(5);
        for (std::size_t i = before; i < rig.Seen.size(); ++i) {
            const auto tick = static_cast<std::size_t>(rig.Seen[i].Tick);
            ASSERT_EQ(tick, static_cast<std::size_t>(moment) + 1 + (i - before));
            EXPECT_EQ(rig.Seen[i].Row, straight.Rows[tick]);
            EXPECT_EQ(rig.Seen[i].Hash, straight.Hashes[tick]);
        }
        if (moment + 5 <= last) {
            EXPECT_EQ(rig.Seen.size(), before + 5);
            // One step back shows the tick before.
            rig.playback.GoTo(*rig.form, rig.playback.Tick() - 1);
            EXPECT_EQ(rig.Hash(), straight.Hashes[static_cast<std::size_t>(moment + 4)]);
            EXPECT_EQ(rig.Row(), straight.Rows[static_cast<std::size_t>(moment + 4)]);
        } else {
            EXPECT_TRUE(rig.application->Terminated()) << "the flight ends at its last tick";
        }
    }
}
} // namespace

TEST(FlightTimeline, EveryMomentOfTheGoldenFlightIsTheStraightRunsMoment)
{
    const std::string script = GoldenFile(VOLANTIS_GOLDEN_FLIGHT);
    // The straight run is the golden one.
    const TStraightRun straight(script);
    std::istringstream golden(GoldenFile(VOLANTIS_GOLDEN_TRACE));
    std::string row;
    std::getline(golden, row);
    for (std::size_t tick = 1; std::getline(golden, row); ++tick)
        ASSERT_EQ(straight.Rows.at(tick), row) << "tick " << tick;
    ExpectEveryMomentExact(script, "the golden flight");
}

TEST(FlightTimeline, EveryMomentOfALongBusyFlightIsTheStraightRunsMoment)
{
    ExpectEveryMomentExact(BusyFlight(12000), "a busy minute");
}

TEST(FlightTimeline, KeyFramesComeAtTheirIntervalAndStaySmall)
{
    TWatchRig rig(BusyFlight(12000));
    rig.Run(2);
    rig.playback.GoTo(*rig.form, 11999);
    const TKeyFrames& frames = rig.playback.KeyFrames();
    EXPECT_EQ(frames.Count(), static_cast<std::size_t>(11999 / TKeyFrames::Interval + 1));
    std::int64_t at = -1;
    ASSERT_NE(frames.AtOrBefore(TKeyFrames::Interval * 7 + 13, at), nullptr);
    EXPECT_EQ(at, TKeyFrames::Interval * 7);
    // An hour's fit in the store.
    EXPECT_LT(frames.Bytes() / frames.Count() * (720000 / TKeyFrames::Interval + 1),
              TKeyFrames::MaxBytes);
    std::cout << "key frames: " << frames.Count() << ", " << frames.Bytes() << " bytes\n";
}

// Key frames made ahead while the flight is watched change nothing seen or heard: every tick's
// row, frame and sound are the straight run's, and a jump to the end then finds its key frame.
TEST(FlightTimeline, KeyFramesMadeAheadLeaveTheFlightAsPlayedStraight)
{
    const std::string script = BusyFlight(1600) + "1500-1590 32\n";
    TWatchRig straight(script, true);
    straight.Run(1601);
    ASSERT_EQ(straight.Seen.size(), 1600u);
    TWatchRig ahead(script, true);
    ahead.playback.PrepareAhead(250);
    ahead.Run(10);
    EXPECT_TRUE(ahead.playback.Prepared()) << "1600 ticks at 250 a tick";
    EXPECT_EQ(ahead.playback.KeyFrames().Count(), 1600u / TKeyFrames::Interval + 1);
    ahead.Run(1601);
    ASSERT_EQ(ahead.Seen.size(), straight.Seen.size());
    for (std::size_t i = 0; i < straight.Seen.size(); ++i) {
        ASSERT_EQ(ahead.Seen[i].Row, straight.Seen[i].Row) << "tick " << i + 1;
        ASSERT_EQ(ahead.Seen[i].Hash, straight.Seen[i].Hash) << "tick " << i + 1;
    }
    ASSERT_EQ(ahead.Read.size(), straight.Read.size());
    for (std::size_t i = 0; i < straight.Read.size(); ++i)
        ASSERT_TRUE(ahead.Read[i] == straight.Read[i]) << "the input read at tick " << i + 1;
    ASSERT_GT(straight.Heard.size(), 0u);
    EXPECT_TRUE(ahead.Heard == straight.Heard) << "the sound of the flight";
}

// A budget larger than the flight makes every key frame at once, and a jump then makes none.
TEST(FlightTimeline, KeyFramesAheadAllAtOnceWhenTheBudgetAllows)
{
    TWatchRig rig(BusyFlight(2000));
    rig.playback.PrepareAhead(1000000);
    rig.Run(3);
    EXPECT_TRUE(rig.playback.Prepared());
    const std::size_t count = rig.playback.KeyFrames().Count();
    EXPECT_EQ(count, 2000u / TKeyFrames::Interval + 1);
    rig.playback.GoTo(*rig.form, 1999);
    EXPECT_EQ(rig.playback.KeyFrames().Count(), count) << "no frame left to make";
}

TEST(FlightTimeline, TheEngineSoundAfterAJumpRunsAtTheStraightRunsRate)
{
    const std::string script = BusyFlight(3000);
    // The mix of the engine alone, from the start of its loop, rendered by the loopback.
    auto engineSound = [](TWatchRig& rig) {
        StopOneShotSounds(*rig.form);
        rig.form->DXWaveList1->Items().Find("motor").Buffer()->SetPosition(0);
        rig.headless.Sound->TakeCaptured();
        rig.headless.Sound->Render(2048);
        return rig.headless.Sound->TakeCaptured();
    };
    for (const std::int64_t moment : {std::int64_t{400}, std::int64_t{1234}, std::int64_t{2998}}) {
        SCOPED_TRACE(moment);
        TWatchRig straight(script, true);
        straight.Run(moment);
        TWatchRig jumped(script, true);
        jumped.Run(2);
        jumped.playback.GoTo(*jumped.form, 2999);
        jumped.playback.GoTo(*jumped.form, moment);
        const int rate = straight.form->DXWaveList1->Items().Find("motor").Frequency();
        EXPECT_EQ(jumped.form->DXWaveList1->Items().Find("motor").Frequency(), rate);
        EXPECT_NE(rate, 10000) << "a moment of another speed than the start's";
        const std::vector<std::int16_t> want = engineSound(straight);
        ASSERT_GT(want.size(), 0u);
        EXPECT_EQ(engineSound(jumped), want);
    }
}

TEST(FlightTimeline, NoShotSoundPlaysOnAfterAJump)
{
    TWatchRig rig("1-600 32\n", true);
    rig.Run(2);
    rig.playback.GoTo(*rig.form, 500);
    for (const auto& buffer : rig.form->DXWaveList1->Items().Find("mg").PlayBuffers())
        EXPECT_FALSE(buffer->Playing());
    EXPECT_GT(rig.form->DXSpriteEngine->Engine().SpriteCount(), 5) << "the gun fired meanwhile";
}

TEST(FlightTimeline, AFlightFlownOnFromAMomentIsAWholeFlight)
{
    const std::string script = BusyFlight(3000);
    for (const std::int64_t moment : {std::int64_t{0}, std::int64_t{777}, std::int64_t{2000}}) {
        SCOPED_TRACE(moment);
        TWatchRig rig(script);
        rig.Run(3);
        rig.playback.GoTo(*rig.form, 2500);
        rig.playback.GoTo(*rig.form, moment);
        rig.playback.TakeOver(*rig.form);
        ASSERT_EQ(rig.playback.HandedOverAt(), moment + 1);
        // The viewer's own flying, another than the recording's.
        const std::size_t from = rig.Seen.size();
        rig.headless.Input.SetKey(VkLeft, true);
        rig.headless.Input.SetKey(VkSpace, true);
        rig.Run(150);
        rig.headless.Input.ReleaseKeys();
        rig.headless.Input.SetStick(20000, -3000);
        rig.Run(150);
        ASSERT_EQ(rig.Seen.size(), from + 300);
        EXPECT_FALSE(rig.application->Terminated());

        // The new flight: the old one's ticks up to the moment, then what the game read.
        std::ostringstream text;
        TInputRecordWriter writer(text);
        rig.playback.Script().ForEachRun(
            [&](std::int64_t ticks, const TInputScript::TTickInput& input) {
                writer.Add(input, ticks);
            },
            rig.playback.HandedOverAt() - 1);
        for (std::size_t i = from; i < rig.Read.size(); ++i)
            writer.Add(rig.Read[i]);
        writer.Finish();
        const TInputScript flown = TInputScript::Parse(text.str());
        ASSERT_EQ(flown.LastTick(), moment + 300);
        for (std::int64_t tick = 1; tick <= moment; ++tick)
            ASSERT_EQ(flown.At(tick), rig.playback.Script().At(tick)) << tick;

        // Its link, replayed from tick 1, flies what was seen.
        const TSharedFlight shared = DecodeFlightLink(EncodeFlightCode(flown));
        const TStraightRun replayed(shared.Recording);
        for (std::size_t i = from; i < rig.Seen.size(); ++i) {
            const auto tick = static_cast<std::size_t>(rig.Seen[i].Tick);
            ASSERT_EQ(replayed.Rows.at(tick), rig.Seen[i].Row) << tick;
            ASSERT_EQ(replayed.Hashes.at(tick), rig.Seen[i].Hash) << tick;
        }
    }
}
