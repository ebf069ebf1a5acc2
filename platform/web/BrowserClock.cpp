#include "platform/web/BrowserClock.h"

#include <emscripten.h>

#include <cmath>

TBrowserClock::TBrowserClock() : origin_(emscripten_get_now()) {}

std::uint32_t TBrowserClock::Milliseconds()
{
    // Wraps around after 2^32 ms, as the clock's contract says.
    const double elapsed = std::floor(emscripten_get_now() - origin_);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed));
}

void TBrowserClock::WaitUntil(std::uint32_t, TWindowBackend&) {}
