#pragma once

#include "game/FlightState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The key frames of a flight: its whole state after every Interval-th tick (tick 0 is the state
// before the first), so that any moment is its nearest key frame and fewer than Interval ticks.
// A fixed interval, so a step back always costs the same. The store is bounded: past MaxBytes no
// more frames are kept, and the moments after the last one are reached from it.
class TKeyFrames {
public:
    static constexpr std::int64_t Interval = 200; // a second of the game
    static constexpr std::size_t MaxBytes = std::size_t{16} << 20;

    // Keeps the state after a tick that is a multiple of Interval, unless kept already or full.
    void Keep(std::int64_t tick, const TFlightState& state);
    bool Kept(std::int64_t tick) const;
    // The latest frame kept at or before a tick, and its tick; nullptr when none is.
    const TFlightState* AtOrBefore(std::int64_t tick, std::int64_t& at) const;

    std::size_t Count() const { return count_; }
    std::size_t Bytes() const { return bytes_; }

private:
    std::vector<std::optional<TFlightState>> frames_; // index: tick / Interval
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};
