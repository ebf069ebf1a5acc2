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
    if (want == hooked_)
        return;
    hooked_ = want;
    if (want) {
        application_->SetOnIdle([this](bool& done) { DoIdle(done); });
        oldTime_ = application_->Platform().Clock->Milliseconds();
    } else {
        application_->SetOnIdle(nullptr);
    }
}

void TDXTimer::AppActivated(bool active)
{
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
    oldTime_ = now;
    application_->WakeAt(now + static_cast<std::uint32_t>(interval_));
    const std::uint32_t lag = elapsed / static_cast<std::uint32_t>(std::max(interval_, 1));
    const auto lagCount = static_cast<std::int32_t>(std::clamp<std::uint32_t>(lag, 1, INT32_MAX));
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
