#pragma once

#include "platform/Clock.h"

#include <cstdint>

// The system's monotonic clock in milliseconds since the clock was made. Knowing where each
// millisecond begins lets WaitUntil wake at the very start of the due one.
class TSystemClock final : public TClock {
public:
    TSystemClock();
    std::uint32_t Milliseconds() override;
    // Waits on the window's events until the exact start of the `due` millisecond: the tick
    // starts on time without the loop polling for it.
    void WaitUntil(std::uint32_t due, TWindowBackend& window) override;

private:
    std::int64_t origin_; // nanoseconds on the monotonic clock
};
