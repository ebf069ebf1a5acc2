#pragma once

#include "platform/Clock.h"

// A clock that only moves when told to: by Advance, and by StepPerRead on every read, so a
// headless run can make every idle call of the loop a tick.
class TSimulatedClock final : public TClock {
public:
    explicit TSimulatedClock(std::uint32_t start = 0, std::uint32_t stepPerRead = 0)
        : now_(start), stepPerRead_(stepPerRead)
    {
    }
    std::uint32_t Milliseconds() override
    {
        std::uint32_t t = now_;
        now_ += stepPerRead_;
        return t;
    }
    // Simulated time does not pass by waiting: the loop simply asks again.
    void WaitUntil(std::uint32_t, TWindowBackend&) override {}
    void Advance(std::uint32_t ms) { now_ += ms; }
    void Set(std::uint32_t ms) { now_ = ms; }
    std::uint32_t Peek() const { return now_; }

private:
    std::uint32_t now_;
    std::uint32_t stepPerRead_;
};
