/*
 * Turns the application's idle and frame calls into timer ticks. Update alone takes or gives up
 * the hook, whenever loading, a setting or the activation changes. DoIdle serves a blocking loop
 * with at most one tick a call, DoFrame a loop run per frame with several, and both measure from
 * oldTime_ and end in Tick.
 */
#include "platform/DXTimer.h"

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DXForm.h"

#include <algorithm>

TDXTimer::TDXTimer(TComponent* owner) : TComponent(owner)
{
    TDXForm* form = FindOwnerForm(this);
    application_ = form ? &form->Application() : nullptr;
    if (application_)
        activationListener_ =
            application_->AddActivationListener([this](bool active) { AppActivated(active); });
}

TDXTimer::~TDXTimer()
{
    // Disabling gives up the hook if this timer holds it. Both the hook and the listener capture
    // this, so neither may outlive the timer.
    enabled_ = false;
    Update();
    if (application_)
        application_->RemoveActivationListener(activationListener_);
}

void TDXTimer::SetInterval(int interval)
{
    interval_ = std::max(interval, 0);
}

void TDXTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Update();
}

void TDXTimer::SetActiveOnly(bool activeOnly)
{
    activeOnly_ = activeOnly;
    Update();
}

void TDXTimer::Loaded()
{
    loaded_ = true;
    Update();
}

void TDXTimer::Update()
{
    if (!application_)
        return;
    const bool want = loaded_ && enabled_ && (!activeOnly_ || application_->Active());
    // Acting only on a change means that a timer not holding the hook leaves another's alone.
    if (want == hooked_)
        return;
    hooked_ = want;
    if (want) {
        application_->SetOnIdle([this](bool& done) { DoIdle(done); },
                                [this](int maxTicks) { DoFrame(maxTicks); });
        // Counting starts at the hooking, so time spent disabled or inactive brings no lag.
        oldTime_ = application_->Platform().Clock->Milliseconds();
    } else {
        application_->SetOnIdle(nullptr);
    }
}

void TDXTimer::AppActivated(bool active)
{
    // The hook is settled first, so a handler that changes Enabled or ActiveOnly has the last
    // word.
    Update();
    if (active) {
        if (OnActivate)
            OnActivate(this);
    } else if (OnDeactivate) {
        OnDeactivate(this);
    }
}

void TDXTimer::DoIdle(bool& done)
{
    done = false;
    const std::uint32_t now = application_->Platform().Clock->Milliseconds();
    // Unsigned difference: the clock's wrap-around after 2^32 ms does no harm.
    const std::uint32_t elapsed = now - oldTime_;
    // Until the next tick is due the loop may rest (the tick's own time counts towards it).
    if (elapsed < static_cast<std::uint32_t>(interval_)) {
        application_->WakeAt(oldTime_ + static_cast<std::uint32_t>(interval_));
        return;
    }
    // The next interval starts now and any remainder is dropped: with an interval of 10 and 35 ms
    // gone, the lag is 3 and the next tick is due 10 ms from now.
    oldTime_ = now;
    application_->WakeAt(now + static_cast<std::uint32_t>(interval_));
    const std::uint32_t lag = elapsed / static_cast<std::uint32_t>(std::max(interval_, 1));
    // With an interval of 0 the quotient can be 0; a tick still reports at least 1.
    Tick(static_cast<std::int32_t>(std::clamp<std::uint32_t>(lag, 1, INT32_MAX)));
}

void TDXTimer::DoFrame(int maxTicks)
{
    const std::uint32_t now = application_->Platform().Clock->Milliseconds();
    const std::uint32_t elapsed = now - oldTime_;
    const auto interval = static_cast<std::uint32_t>(std::max(interval_, 1));
    const std::uint32_t due = elapsed / interval;
    if (due == 0 || maxTicks <= 0)
        return;
    const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(due, maxTicks));
    // Keep the phase of the intervals; what lies beyond maxTicks is let go.
    oldTime_ = now - elapsed % interval;
    // With an interval of 10, 57 ms gone and maxTicks 3, five are due and three run with lags 1, 1
    // and 3, while oldTime_ lies 7 ms back. The hook and the end of the program are checked again
    // each time, as OnTimer may change either.
    for (std::uint32_t i = 0; i < run && hooked_ && !application_->Terminated(); ++i) {
        const std::uint32_t lag = i + 1 < run ? 1 : 1 + (due - run);
        Tick(static_cast<std::int32_t>(std::min<std::uint32_t>(lag, INT32_MAX)));
    }
}

void TDXTimer::Tick(std::int32_t lagCount)
{
    // A destructor runs AfterTimer even when OnTimer throws. Destructors are noexcept by default,
    // so an exception from AfterTimer itself would end the program.
    struct After {
        TDXTimer& timer;
        ~After()
        {
            if (timer.AfterTimer)
                timer.AfterTimer();
        }
    } after{*this};
    if (OnTimer)
        OnTimer(this, lagCount);
}
