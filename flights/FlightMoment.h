#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A link to a moment of a flight: the flight's link with `&t=SECONDS` after its code
// (`PAGE#flight=CODE&t=41.5`, decimals allowed). The moment stands outside the checked code, so
// the link's version and check are those of the flight alone. A moment is the state after a
// whole tick: t = tick x 5 ms.
struct TFlightMoment {
    std::string Flight;                 // the link without the moment
    std::optional<std::string> Seconds; // as written after t=, when there is one
};

// Splits the moment off a link: only a `&t=` after a `#` is one; anything else is left whole.
TFlightMoment SplitFlightMoment(std::string_view link);

// The tick a moment names in a flight of `ticks` ticks, or nothing with why (not a number, or
// beyond the flight's end: at or after its last tick, where no moment is left to watch).
std::optional<std::int64_t> MomentTick(std::string_view seconds, std::int64_t ticks,
                                       std::string& why);

// The seconds of the moment after a tick, as a link writes them: "41.5", "0.005", "12".
std::string MomentSeconds(std::int64_t tick);
// A flight's link with the moment after a tick (none at tick 0).
std::string FlightMomentLink(std::string_view link, std::int64_t tick);
