#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>

// The system's monotonic clock in milliseconds since the clock was made. Knowing where each
// millisecond begins lets WaitUntil end at the very start of the due one.
class TSystemClock final : public TClock {
public:
    TSystemClock();
    std::uint32_t Milliseconds() override;
    // Rests on the window's events until the very start of the `due` millisecond, with one
    // sleep and no polling; an event ends the wait at once.
    void WaitUntil(std::uint32_t due, TWindowBackend& window) override;

    // The time since the clock was made, to the nanosecond.
    std::chrono::nanoseconds Elapsed() const;
    // Where the `due` millisecond begins, `elapsed` being now (both since the clock was made):
    // the next time the millisecond count reads `due`, across its wrap-around. A due time
    // already reached gives the start of the present millisecond.
    static std::chrono::nanoseconds StartOf(std::uint32_t due, std::chrono::nanoseconds elapsed);

private:
    std::int64_t origin_; // nanoseconds on the monotonic clock
};
