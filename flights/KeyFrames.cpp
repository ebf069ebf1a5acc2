/*
 * Keeps states in a vector with one optional slot per multiple of Interval, so a lookup walks down
 * from the asked tick's slot to the nearest filled one.
 */
#include "flights/KeyFrames.h"

void TKeyFrames::Keep(std::int64_t tick, const TFlightState& state)
{
    if (tick < 0 || tick % Interval != 0 || Kept(tick))
        return;
    const std::size_t size = state.Bytes() + sizeof(std::optional<TFlightState>);
    if (bytes_ + size > MaxBytes)
        return;
    const auto index = static_cast<std::size_t>(tick / Interval);
    // Growing can move the frames in memory, so a pointer from AtOrBefore must not be held across
    // a Keep.
    if (index >= frames_.size())
        frames_.resize(index + 1);
    frames_[index] = state;
    ++count_;
    bytes_ += size;
}

bool TKeyFrames::Kept(std::int64_t tick) const
{
    if (tick < 0 || tick % Interval != 0)
        return false;
    const auto index = static_cast<std::size_t>(tick / Interval);
    return index < frames_.size() && frames_[index].has_value();
}

const TFlightState* TKeyFrames::AtOrBefore(std::int64_t tick, std::int64_t& at) const
{
    if (tick < 0 || frames_.empty())
        return nullptr;
    // With two slots, tick 450 gives index 2, is lowered to 1, and at becomes 200 if that slot is
    // filled.
    auto index = static_cast<std::size_t>(tick / Interval);
    if (index >= frames_.size())
        index = frames_.size() - 1;
    for (std::size_t i = index + 1; i-- > 0;)
        if (frames_[i]) {
            at = static_cast<std::int64_t>(i) * Interval;
            return &*frames_[i];
        }
    return nullptr;
}
