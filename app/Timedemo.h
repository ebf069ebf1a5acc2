#pragma once

#include "flights/TickTimes.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>

class TForm1;

// Game time for a timed flight: it never waits, it jumps to whatever time a tick is due, so the
// ticks follow one another as fast as the machine draws them, each exactly one timer interval
// after the last on this clock, as in the replay.
class TNoWaitClock final : public TClock {
public:
    std::uint32_t Milliseconds() override { return now_; }
    void WaitUntil(std::uint32_t due, TWindowBackend&) override
    {
        // On the wrapping clock: only a time ahead moves it.
        if (static_cast<std::int32_t>(due - now_) > 0)
            now_ = due;
    }

private:
    std::uint32_t now_ = 0;
};

// Times every tick of the form on the real steady clock: from the tick's start to its end, the
// frame shown; the run from the first tick's start to the last one's end.
class TTimedemo {
public:
    void Attach(TForm1& form);
    void AfterTick();
    // The one line the timed flight ends with.
    std::string Summary() const;

private:
    using TSteady = std::chrono::steady_clock;
    TTickTimes times_;
    TSteady::time_point first_{}, tickStart_{}, last_{};
    bool started_ = false;
};
