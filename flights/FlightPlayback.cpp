#include "flights/FlightPlayback.h"

#include "game/Form1.h"

#include <utility>

TFlightPlayback::TFlightPlayback(TInputScript script, TInputBackend& player, bool goOn)
    : input_(std::move(script), player), goOn_(goOn)
{
}

void TFlightPlayback::Start(TForm1& form)
{
    // The recording is what the game read, focus or not: the played input reaches every tick.
    activeOnly_ = form.DXInput->ActiveOnly();
    form.DXInput->SetActiveOnly(false);
    input_.HoldTick(1);
    if (LastTick() == 0)
        Finish(form);
}

void TFlightPlayback::AfterTick(TForm1& form, std::int64_t tick)
{
    if (finished_)
        return;
    // The player pressed a key or button that takes over (TPlaybackInput::HandOverOnPress).
    if (input_.HandedOver()) {
        Finish(form);
        return;
    }
    input_.HoldTick(tick + 1);
    if (tick >= LastTick())
        Finish(form);
}

void TFlightPlayback::Finish(TForm1& form)
{
    finished_ = true;
    if (!goOn_) {
        form.Close();
        return;
    }
    input_.HandOver();
    form.DXInput->SetActiveOnly(activeOnly_);
}
