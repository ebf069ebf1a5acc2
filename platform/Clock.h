#pragma once

#include <cstdint>

class TWindowBackend;

// The millisecond clock the frame timer reads; wraps around after 2^32 ms.
class TClock {
public:
    virtual ~TClock() = default;
    virtual std::uint32_t Milliseconds() = 0;
    // Rests until Milliseconds() reaches `due` (on the wrapping clock), or until the window has
    // an event waiting, whichever comes first. A clock that is not the real time returns at
    // once and never reads itself here.
    virtual void WaitUntil(std::uint32_t due, TWindowBackend& window) = 0;
};
