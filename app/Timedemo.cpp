/*
 * Wraps the form's timer handler to note when a tick starts; AfterTick then adds the time since,
 * and Summary sets those times against the whole run.
 */
#include "app/Timedemo.h"

#include "game/Form1.h"

#include <utility>

void TTimedemo::Attach(TForm1& form)
{
    // The lambda keeps this, so the object must outlive the handler.
    form.DXTimer->OnTimer = [this, inner = std::move(form.DXTimer->OnTimer)](
                                TComponent* sender, std::int32_t lagCount) {
        tickStart_ = TSteady::now();
        if (!started_) {
            first_ = tickStart_;
            started_ = true;
        }
        if (inner)
            inner(sender, lagCount);
    };
}

void TTimedemo::AfterTick()
{
    last_ = TSteady::now();
    times_.Add(last_ - tickStart_);
}

std::string TTimedemo::Summary() const
{
    return times_.Summary(started_ ? last_ - first_ : TSteady::duration{});
}
