#pragma once

#include <cstdint>

// The millisecond clock the frame timer reads; wraps around after 2^32 ms.
class TClock {
public:
    virtual ~TClock() = default;
    virtual std::uint32_t Milliseconds() = 0;
};
