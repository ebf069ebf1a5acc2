#pragma once

#include "platform/Clock.h"

// SDL's tick counter.
class TSystemClock final : public TClock {
public:
    std::uint32_t Milliseconds() override;
};
