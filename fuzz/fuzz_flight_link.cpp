// A flight link from anywhere: any text gives a flight or one line saying why not, within the
// bounds a link may unpack to; every flight that comes out codes back to a link of the same flight.
// An input starting with '!' is a version byte and payload, framed here with a good check so that
// the payload's reader is reached; any other input is the link's text.
#include "flights/FlightLink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string link = size > 0 && data[0] == '!'
                                 ? FramedFlightCode({data + 1, size - 1})
                                 : std::string(reinterpret_cast<const char*>(data), size);
    TSharedFlight flight;
    try {
        flight = DecodeFlightLink(link);
    } catch (const EFlightLinkError& e) {
        if (std::string_view(e.what()).find('\n') != std::string_view::npos)
            __builtin_trap();
        return 0;
    }
    if (flight.Ticks < 1 || flight.Ticks > MaxFlightLinkTicks ||
        flight.Recording.size() > MaxFlightLinkRecordingBytes)
        __builtin_trap();
    const TInputScript script = TInputScript::Parse(flight.Recording);
    if (script.LastTick() != flight.Ticks)
        __builtin_trap();
    const TSharedFlight again = DecodeFlightLink(EncodeFlightCode(script));
    if (again.Recording != flight.Recording)
        __builtin_trap();
    return 0;
}
