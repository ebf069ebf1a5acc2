/*
 * Steers a watched flight by wrapping two of the form's handlers: the timer's, to run extra ticks
 * at faster speeds, and the key handler, to turn keys into controls. The controls act on the
 * playback, the pause or the timer's interval, then reach Tell, which runs Changed. Apart from
 * SetSpeed and Tell, they do nothing once Watching is false.
 */
#include "run/Timeline.h"

#include "flights/FlightLink.h"
#include "flights/FlightPlayback.h"
#include "game/Form1.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "run/Pause.h"
#include "run/ProgramKeys.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
std::uint32_t Now(const TForm1& form)
{
    return form.Application().Platform().Clock->Milliseconds();
}
} // namespace

TTimeline::TTimeline(TForm1& form, TFlightPlayback& playback, TPause& pause)
    : form_(form), playback_(playback), pause_(pause), tick_(std::move(form.DXTimer->OnTimer)),
      baseInterval_(form.DXTimer->Interval())
{
    // The old handler was moved into tick_ before this one takes its place. This one holds the
    // timeline's address, so the timeline must live as long as the timer can fire.
    form.DXTimer->OnTimer = [this](TComponent* sender, std::int32_t lagCount) {
        // A flight can also end by itself at another speed, which the game must not keep.
        if (!playback_.Watching() && speed_ != NormalSpeed)
            SetSpeed(NormalSpeed);
        // A faster speed: whole ticks before this one, each followed as the timer follows one.
        for (int i = 1; i < Speeds[static_cast<std::size_t>(speed_)].Ticks && playback_.Watching();
             ++i) {
            tick_(sender, lagCount);
            if (form_.DXTimer->AfterTimer)
                form_.DXTimer->AfterTimer();
        }
        // At speed 8 the loop has run seven ticks and this is the eighth, which the timer itself
        // follows with AfterTimer. It also runs when the flight ended inside the loop.
        tick_(sender, lagCount);
        // The unsigned difference survives the counter's wrap: told at 4294967196, now 150, gives
        // 250.
        if (Now(form_) - toldAt_ >= 250)
            Tell();
    };
}

bool TTimeline::Watching() const
{
    return playback_.Watching();
}

std::int64_t TTimeline::Tick() const
{
    return playback_.Tick();
}

std::int64_t TTimeline::LastTick() const
{
    return playback_.LastTick();
}

bool TTimeline::Paused() const
{
    return pause_.Paused();
}

std::string TTimeline::SpeedName() const
{
    const TSpeed speed = Speeds[static_cast<std::size_t>(speed_)];
    return speed.Intervals == 1
               ? std::to_string(speed.Ticks)
               : std::to_string(speed.Ticks) + "/" + std::to_string(speed.Intervals);
}

void TTimeline::TogglePause()
{
    if (!Watching())
        return;
    pause_.Toggle();
    Tell();
}

void TTimeline::StepForward()
{
    if (!Watching())
        return;
    pause_.SetPaused(true);
    // The wrapped handler is called directly: through OnTimer, speed 8 would run eight ticks.
    tick_(form_.DXTimer.get(), 1);
    if (form_.DXTimer->AfterTimer)
        form_.DXTimer->AfterTimer();
    Tell();
}

void TTimeline::StepBack()
{
    if (!Watching() || Tick() == 0)
        return;
    pause_.SetPaused(true);
    GoTo(Tick() - 1);
}

void TTimeline::GoTo(std::int64_t tick)
{
    if (!Watching())
        return;
    playback_.GoTo(form_, std::clamp<std::int64_t>(tick, 0, LastTick()));
    Tell();
}

void TTimeline::SetSpeed(int index)
{
    speed_ = std::clamp(index, 0, static_cast<int>(Speeds.size()) - 1);
    // Reckoned from the base interval, so changes do not pile up: 1/4 gives four times the base,
    // while speeds above 1 keep the base and rely on the loop in the timer handler.
    form_.DXTimer->SetInterval(baseInterval_ * Speeds[static_cast<std::size_t>(speed_)].Intervals);
    Tell();
}

void TTimeline::FlyOn()
{
    if (!Watching())
        return;
    playback_.TakeOver(form_);
    SetSpeed(NormalSpeed);
    pause_.SetPaused(false);
    Tell();
}

std::string TTimeline::Status() const
{
    // HandedOverAt is one more than the tick shown: 2471 reads "flying on from tick 2470", and 0
    // gives an empty line.
    if (!Watching())
        return playback_.HandedOverAt() > 0
                   ? "flying on from tick " + std::to_string(playback_.HandedOverAt() - 1)
                   : std::string();
    char line[160];
    const double ms = FlightTickMilliseconds;
    std::snprintf(line, sizeof line, "watching %.3f s of %.3f s, tick %lld of %lld, speed %s%s",
                  static_cast<double>(Tick()) * ms / 1000,
                  static_cast<double>(LastTick()) * ms / 1000, static_cast<long long>(Tick()),
                  static_cast<long long>(LastTick()), SpeedName().c_str(),
                  Paused() ? ", paused" : "");
    return line;
}

void TTimeline::Tell()
{
    toldAt_ = Now(form_);
    if (Changed)
        Changed();
}

void AddTimelineKeys(TForm1& form, TTimeline& timeline)
{
    form.OnKeyDown = [&timeline, inner = std::move(form.OnKeyDown)](
                         TComponent* sender, std::uint16_t& key, TShiftState shift) {
        if (timeline.Watching()) {
            const bool repeat = (shift & ssRepeat) != 0;
            const std::int64_t second = 1000 / FlightTickMilliseconds;
            const std::int64_t tick = timeline.Tick(), last = timeline.LastTick();
            // Forward jumps stop at last - 1, because reaching the last tick ends the flight: of
            // 12000 ticks, End goes to 11999. Digits multiply before dividing, so 5 gives 12000 *
            // 5 / 10 = 6000.
            if (key == VkComma && (shift & ssShift))
                timeline.GoTo(std::max<std::int64_t>(0, tick - second));
            else if (key == VkComma)
                timeline.StepBack();
            else if (key == VkPeriod && (shift & ssShift))
                timeline.GoTo(std::min(last - 1, tick + second));
            else if (key == VkPeriod)
                timeline.StepForward();
            else if (key == VkOpenBracket && !repeat)
                timeline.Slower();
            else if (key == VkCloseBracket && !repeat)
                timeline.Faster();
            else if (key == VkHome && !repeat)
                timeline.GoTo(0);
            else if (key == VkEnd && !repeat)
                timeline.GoTo(last - 1);
            else if (key >= '0' && key <= '9' && !repeat)
                timeline.GoTo(last * (key - '0') / 10);
            else if (key == VkReturn && !repeat && !(shift & ssAlt))
                timeline.FlyOn();
        }
        // Keys used above still go on to the form's own handler.
        if (inner)
            inner(sender, key, shift);
        // The program's pause key toggled the pause the timeline shows.
        if (key == VkP || key == VkPause)
            timeline.Tell();
    };
}
