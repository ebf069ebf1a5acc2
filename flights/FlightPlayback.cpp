#include "flights/FlightPlayback.h"

#include "flights/UnseenTicks.h"
#include "game/Form1.h"

#include <algorithm>
#include <utility>

TFlightPlayback::TFlightPlayback(TInputScript script, TInputBackend& player, bool goOn)
    : input_(std::move(script), player), goOn_(goOn)
{
}

void TFlightPlayback::Start(TForm1& form, std::int64_t from)
{
    // The recording is what the game read, focus or not: the played input reaches every tick.
    activeOnly_ = form.DXInput->ActiveOnly();
    form.DXInput->SetActiveOnly(false);
    from_ = std::clamp<std::int64_t>(from, 0, LastTick());
    input_.HoldTick(1);
    if (LastTick() == 0) {
        Finish(form, false);
        return;
    }
    // The state before the first tick is the first key frame; the aircraft is made only when
    // the display opens, so it is taken just before that tick runs.
    form.DXTimer->OnTimer = [this, &form, inner = std::move(form.DXTimer->OnTimer)](
                                TComponent* sender, std::int32_t lagCount) {
        if (tick_ == 0 && !keyFrames_.Kept(0) && form.Player) {
            KeepKeyFrame(form, 0);
            if (from_ > 0)
                GoTo(form, from_);
        }
        // Before the tick reads its input, so the tick's own read is the one recorded.
        if (prepareEach_ > 0 && !finished_)
            PrepareKeyFrames(form, prepareEach_);
        if (inner)
            inner(sender, lagCount);
    };
}

std::int64_t TFlightPlayback::AfterTick(TForm1& form)
{
    ++tick_;
    if (finished_)
        return tick_;
    // The player pressed a key or button that takes over (TPlaybackInput::HandOverOnPress).
    if (input_.HandedOver()) {
        // This tick read the player's devices already.
        handedOverAt_ = tick_;
        Finish(form, true);
        return tick_;
    }
    KeepKeyFrame(form, tick_);
    input_.HoldTick(tick_ + 1);
    if (tick_ >= LastTick())
        Finish(form, false);
    return tick_;
}

void TFlightPlayback::KeepKeyFrame(const TForm1& form, std::int64_t tick)
{
    // Captured only where a frame is due and missing: most ticks are neither.
    if (tick % TKeyFrames::Interval == 0 && !keyFrames_.Kept(tick) && form.Player)
        keyFrames_.Keep(tick, CaptureFlightState(form));
}

void TFlightPlayback::GoTo(TForm1& form, std::int64_t tick)
{
    if (finished_ || !form.Player || !form.DXDraw->Initialized())
        return;
    tick = std::clamp<std::int64_t>(tick, 0, LastTick());
    if (tick_ == 0)
        KeepKeyFrame(form, 0);
    std::int64_t at = 0;
    const TFlightState* key = keyFrames_.AtOrBefore(tick, at);
    if (!key)
        return;
    RestoreFlightState(form, *key);
    // The player's devices are not watched meanwhile: every tick between reads the script.
    input_.SetWatching(false);
    RunUnseenTicks(
        form, at + 1, tick, [this](std::int64_t t) { input_.HoldTick(t); },
        [this, &form](std::int64_t t) {
            tick_ = t;
            KeepKeyFrame(form, t);
        });
    input_.SetWatching(true);
    tick_ = tick;
    form.ShowFrame();
    input_.HoldTick(tick_ + 1);
    // As at the end played to: the game ends or hands over.
    if (tick_ >= LastTick())
        Finish(form, false);
}

void TFlightPlayback::PrepareKeyFrames(TForm1& form, std::int64_t ticks)
{
    if (prepared_ || finished_ || ticks <= 0 || !form.Player || !form.DXDraw->Initialized())
        return;
    const std::int64_t k = TKeyFrames::Interval;
    const std::int64_t lastKey = LastTick() / k * k;
    std::int64_t at = 0;
    const TFlightState* key = keyFrames_.AtOrBefore(lastKey, at);
    if (!key)
        return;
    if (at >= lastKey) {
        prepared_ = true;
        return;
    }
    const std::int64_t until = std::min(lastKey, (at + std::max(ticks, k)) / k * k);
    const TFlightState moment = CaptureFlightState(form);
    RestoreFlightState(form, *key);
    input_.SetWatching(false);
    RunUnseenTicks(
        form, at + 1, until, [this](std::int64_t t) { input_.HoldTick(t); },
        [this, &form](std::int64_t t) { KeepKeyFrame(form, t); }, TShotsAfterwards::Leave);
    RestoreFlightState(form, moment);
    input_.SetWatching(true);
    input_.HoldTick(tick_ + 1);
    // A full store keeps no more: the moments past it are reached from its last frame.
    if (!keyFrames_.Kept(until))
        prepared_ = true;
}

void TFlightPlayback::TakeOver(TForm1& form)
{
    if (finished_)
        return;
    input_.HandOver();
    handedOverAt_ = tick_ + 1;
    Finish(form, true);
}

void TFlightPlayback::Finish(TForm1& form, bool handedOver)
{
    finished_ = true;
    if (!goOn_ && !handedOver) {
        form.Close();
        return;
    }
    if (handedOverAt_ == 0)
        handedOverAt_ = tick_ + 1;
    input_.HandOver();
    form.DXInput->SetActiveOnly(activeOnly_);
}
