// Recording the input of each tick: what the sources read is remembered per tick, and the
// written spans read back through the input script as the very same input, tick for tick.
#include "flights/InputRecording.h"
#include "platform/headless/HeadlessInput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {
TInputScript::TTickInput Keys(std::initializer_list<int> codes)
{
    TInputScript::TTickInput input;
    for (int c : codes)
        input.Keys[static_cast<std::size_t>(c)] = true;
    return input;
}

TInputScript::TTickInput Stick(std::int32_t x, std::int32_t y, std::uint32_t buttons)
{
    TInputScript::TTickInput input;
    input.StickHeld = x != 0 || y != 0;
    input.StickX = x;
    input.StickY = y;
    input.Buttons = buttons;
    return input;
}

bool Same(const TInputScript::TTickInput& a, const TInputScript::TTickInput& b)
{
    return a.Keys == b.Keys && a.StickHeld == b.StickHeld && a.StickX == b.StickX &&
           a.StickY == b.StickY && a.Buttons == b.Buttons;
}
} // namespace

TEST(InputRecording, SpansMergeConsecutiveTicks)
{
    std::ostringstream out;
    TInputRecordWriter writer(out);
    const std::vector<TInputScript::TTickInput> ticks = {
        Keys({}), Keys({32, 39}),          Keys({32, 39}),          Keys({39}),
        Keys({}), Stick(-32768, 5, 0b101), Stick(-32768, 5, 0b101), Stick(0, 0, 0b1)};
    for (const auto& t : ticks)
        writer.Add(t);
    writer.Finish();
    EXPECT_EQ(out.str(), "2-3 32,39\n"
                         "4-4 39\n"
                         "6-7 stick -32768 5\n"
                         "6-7 button 1,3\n"
                         "8-8 button 1\n");
}

// What is held at a write is written up to it and goes on as a new span: no line names ticks an
// earlier line named.
TEST(InputRecording, SpansHeldAcrossAWriteGoOnAfterIt)
{
    std::ostringstream out;
    TInputRecordWriter writer(out);
    TInputScript::TTickInput held = Stick(100, -5, 0b10);
    held.Keys[39] = true;
    for (int write = 0; write < 2; ++write) {
        writer.Add(held);
        writer.Add(held);
        writer.Finish();
    }
    EXPECT_EQ(out.str(), "1-2 39\n"
                         "1-2 stick 100 -5\n"
                         "1-2 button 2\n"
                         "3-4 39\n"
                         "3-4 stick 100 -5\n"
                         "3-4 button 2\n");
}

TEST(InputRecording, IdleLastTicksAreWrittenAsNoneSoTheFlightKeepsItsLength)
{
    std::ostringstream out;
    TInputRecordWriter writer(out);
    for (const auto& t : {Keys({39}), Keys({39}), Keys({}), Keys({}), Keys({})})
        writer.Add(t);
    writer.Finish();
    EXPECT_EQ(out.str(), "1-2 39\n"
                         "3-5 none\n");
    const TInputScript script = TInputScript::Parse(out.str());
    EXPECT_EQ(script.LastTick(), 5);
    EXPECT_TRUE(Same(script.At(4), {}));

    // A flight that ends holding something needs no such line; nor does one without ticks.
    std::ostringstream held, empty;
    TInputRecordWriter heldWriter(held), emptyWriter(empty);
    heldWriter.Add(Keys({}));
    heldWriter.Add(Keys({32}));
    heldWriter.Finish();
    emptyWriter.Finish();
    EXPECT_EQ(held.str(), "2-2 32\n");
    EXPECT_EQ(empty.str(), "");
    EXPECT_EQ(TInputScript::Parse(empty.str()).LastTick(), 0);
}

TEST(InputRecording, TheLastTickOfAScriptIsTheLastOneALineNames)
{
    EXPECT_EQ(TInputScript::Parse("5-9 39\n1-12 stick 0 0\n3-4 button 1\n").LastTick(), 12);
    EXPECT_EQ(TInputScript::Parse("1-2 32 # fire\n7-30 none\n").LastTick(), 30);
    EXPECT_THROW(TInputScript::Parse("1-2 none 3\n"), std::runtime_error);
    // A byte-order mark (an editor on Windows) starts the text, not the first span; only there.
    EXPECT_EQ(TInputScript::Parse("\xEF\xBB\xBF"
                                  "1-5 39\n")
                  .At(5)
                  .Keys[39],
              true);
    EXPECT_THROW(TInputScript::Parse("1-5 39\n\xEF\xBB\xBF"
                                     "6-7 39\n"),
                 EInputScriptError);
}

TEST(InputRecording, WrittenSpansReadBackTickForTick)
{
    // A varied flight: keys pressed and released at odd moments, the stick moved, buttons.
    std::vector<TInputScript::TTickInput> ticks;
    for (int t = 0; t < 500; ++t) {
        TInputScript::TTickInput in;
        if (t % 7 < 4)
            in.Keys[32] = true;
        if ((t / 13) % 2)
            in.Keys[0x27] = true;
        if (t > 100 && t < 260)
            in.Keys[0x6B] = true;
        if (t % 50 > 30) {
            in.StickHeld = true;
            in.StickX = t * 60 - 16000;
            in.StickY = -t;
        }
        in.Buttons = (t / 40) % 3 == 1 ? 1u : 0u;
        ticks.push_back(in);
    }
    // Written at the end only, and written out every so often as the program does while it
    // runs (twice in a row too: a flush with no tick since the last one).
    for (std::size_t every : {std::size_t{0}, std::size_t{37}}) {
        std::ostringstream out;
        TInputRecordWriter writer(out);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            writer.Add(ticks[i]);
            if (every && i % every == 0) {
                writer.Finish();
                writer.Finish();
            }
        }
        writer.Finish();
        const std::string text = out.str();
        const TInputScript script = TInputScript::Parse(text);
        for (std::size_t i = 0; i < ticks.size(); ++i)
            ASSERT_TRUE(Same(script.At(static_cast<std::int64_t>(i) + 1), ticks[i]))
                << "tick " << i + 1 << ", written every " << every;
        EXPECT_TRUE(Same(script.At(501), {})) << "nothing held after the last tick";
    }
}

TEST(InputRecording, RemembersTheLastGoodReadOfEachTick)
{
    THeadlessInput devices;
    TRecordingInput recording(devices);
    auto keyboard = recording.OpenKeyboard(true);
    auto joystick = recording.OpenJoystick(0, true);
    ASSERT_TRUE(keyboard && joystick);
    std::array<std::uint8_t, 256> flags{};
    TJoystickReading reading;

    devices.SetKey(0x25, true);
    devices.SetStick(1200, -300);
    devices.SetButtons(0b10);
    ASSERT_EQ(keyboard->Read(flags), TSourceRead::Ok);
    ASSERT_EQ(joystick->Read(reading), TSourceRead::Ok);
    auto seen = recording.TakeTick();
    EXPECT_TRUE(Same(seen, [] {
        auto in = Keys({0x25});
        in.StickHeld = true;
        in.StickX = 1200;
        in.StickY = -300;
        in.Buttons = 0b10;
        return in;
    }()));

    // A tick whose reads fail holds nothing; the next good read counts again.
    devices.ReadFails = true;
    EXPECT_NE(keyboard->Read(flags), TSourceRead::Ok);
    EXPECT_TRUE(Same(recording.TakeTick(), {}));
    devices.ReadFails = false;
    devices.SetKey(0x25, false);
    devices.SetKey(0x20, true);
    ASSERT_EQ(keyboard->Read(flags), TSourceRead::Ok);
    EXPECT_TRUE(Same(recording.TakeTick(), Keys({0x20})));
}
