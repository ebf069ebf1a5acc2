#pragma once

#include "platform/Clock.h"

// The browser's monotonic clock (performance.now), from the moment the clock was made. A page
// may not block: the loop there is called back frame by frame and never waits on the clock.
class TBrowserClock final : public TClock {
public:
    TBrowserClock();
    std::uint32_t Milliseconds() override;
    // Returns at once: the browser calls the next frame back.
    void WaitUntil(std::uint32_t due, TWindowBackend& window) override;

private:
    double origin_;
};
