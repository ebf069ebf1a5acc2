/*
 * Turns the moment written after a flight's link into a tick number and back. SplitFlightMoment
 * cuts the text, MomentTick reads the seconds, and MomentSeconds writes them, both for a new link
 * and for the refusal of a moment past the end. Both directions count in whole milliseconds,
 * without floating point.
 */
#include "flights/FlightMoment.h"

#include "flights/FlightLink.h"

TFlightMoment SplitFlightMoment(std::string_view link)
{
    const auto hash = link.find('#');
    if (hash == std::string_view::npos)
        return {std::string(link), std::nullopt};
    // The search starts at the '#', so a `&t=` in the page's own query stays part of the link.
    const auto moment = link.find("&t=", hash);
    if (moment == std::string_view::npos)
        return {std::string(link), std::nullopt};
    return {std::string(link.substr(0, moment)), std::string(link.substr(moment + 3))};
}

std::optional<std::int64_t> MomentTick(std::string_view seconds, std::int64_t ticks,
                                       std::string& why)
{
    // Digits, a point and up to three decimals (a tick is 5 ms): milliseconds, counted exactly.
    constexpr int MaxWholeDigits = 9;
    std::int64_t ms = 0;
    int whole = 0, decimals = -1;
    bool number = !seconds.empty();
    for (const char c : seconds) {
        if (c == '.' && decimals < 0 && whole > 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9' && (decimals < 0 ? whole < MaxWholeDigits : decimals < 3)) {
            ms = ms * 10 + (c - '0');
            decimals < 0 ? ++whole : ++decimals;
        } else {
            number = false;
            break;
        }
    }
    // decimals is -1 without a point and 0 when nothing follows it, so `5` passes and `5.` is
    // refused.
    if (!number || decimals == 0) {
        why = "the moment t=" + std::string(seconds.substr(0, 20)) +
              (seconds.size() > 20 ? "..." : "") + " is not a number of seconds";
        return std::nullopt;
    }
    // `41.5` leaves 415 with one decimal; two more tens make 41500 ms, which is tick 8300.
    for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d)
        ms *= 10;
    const std::int64_t tick = ms / FlightTickMilliseconds;
    if (tick >= ticks) {
        why = "the moment t=" + std::string(seconds) + " is beyond the flight's end (" +
              MomentSeconds(ticks) + " s)";
        return std::nullopt;
    }
    return tick;
}

std::string MomentSeconds(std::int64_t tick)
{
    const std::int64_t ms = tick * FlightTickMilliseconds;
    std::string text = std::to_string(ms / 1000);
    if (const std::int64_t rest = ms % 1000; rest != 0) {
        // Adding 1000 keeps the leading zeros: 5 ms becomes 1005, then `005`. The loop ends
        // because rest is not zero.
        std::string decimals = std::to_string(1000 + rest).substr(1);
        while (decimals.back() == '0')
            decimals.pop_back();
        text += '.' + decimals;
    }
    return text;
}

std::string FlightMomentLink(std::string_view link, std::int64_t tick)
{
    // A moment already in the link is cut off first, so the new one replaces it.
    std::string moment = SplitFlightMoment(link).Flight;
    if (tick > 0)
        moment += "&t=" + MomentSeconds(tick);
    return moment;
}
