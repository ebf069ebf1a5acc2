#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <functional>

class TApplication;

// The frame timer: owns the application's idle hook while enabled (and, with ActiveOnly, while
// the application is active) and calls OnTimer at most once every Interval clock milliseconds.
class TDXTimer : public TComponent {
public:
    explicit TDXTimer(TComponent* owner);
    ~TDXTimer() override;

    using TDXTimerEvent = std::function<void(TComponent* sender, std::int32_t lagCount)>;
    TDXTimerEvent OnTimer;
    std::function<void(TComponent*sender)> OnActivate, OnDeactivate;
    // Called after every tick, also when OnTimer raised; for tools that follow the ticks.
    std::function<void()> AfterTimer;

    int Interval() const { return interval_; }
    void SetInterval(int interval);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool ActiveOnly() const { return activeOnly_; }
    void SetActiveOnly(bool activeOnly);

    void Loaded() override;

    // The idle hook of the blocking loop; public so that a loop without an application can
    // drive the timer. At most one tick per call: after a delay the tick's lag count says how
    // many intervals passed, and the next one is due an interval after it.
    void DoIdle(bool& done);
    // The frame hook of a loop called back once per frame: runs the ticks whose intervals came
    // due since the last call, each one interval after the one before, but at most maxTicks;
    // a longer delay is dropped (the last tick's lag count says how many intervals), never
    // caught up with in a race.
    void DoFrame(int maxTicks);

private:
    // The one definition of a tick: OnTimer, then AfterTimer.
    void Tick(std::int32_t lagCount);
    void Update(); // takes or gives up the idle hook as the settings and activation say
    void AppActivated(bool active);

    TApplication* application_;
    int activationListener_ = 0;
    int interval_ = 1000;
    bool enabled_ = true;
    bool activeOnly_ = true;
    bool loaded_ = false;
    bool hooked_ = false;
    std::uint32_t oldTime_ = 0;
};
