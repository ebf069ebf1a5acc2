#pragma once

#include "flights/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// A flight as a link: the page's address with the whole recording in its fragment,
// `PAGE#flight=CODE`. The code is base64url without padding of
//   version byte | payload | CRC-32 of version and payload (4 bytes, least significant first);
// every version keeps this frame, so a link of another version is told as such and a damaged one
// as damaged. Version 1's payload is laid out in HACKING.md (The flight link).

inline constexpr int FlightLinkVersion = 1;
// The game's tick: its timer's interval (Interval in assets/form1.settings).
inline constexpr std::int64_t FlightTickMilliseconds = 5;
// What a link may hold, refused before any unpacking: an hour of ticks, a code of 2 Mi characters
// (about what browsers keep of an address) and a recording of 4 MiB once unpacked.
inline constexpr std::int64_t MaxFlightLinkTicks = 3600 * 1000 / FlightTickMilliseconds;
inline constexpr std::size_t MaxFlightLinkChars = std::size_t{2} << 20;
inline constexpr std::size_t MaxFlightLinkRecordingBytes = std::size_t{4} << 20;
// No link is shorter: a word shorter than this is never taken for a bare code.
inline constexpr std::size_t MinFlightCodeChars = 12;
inline constexpr std::string_view FlightFragment = "#flight=";

// Why a flight does not go into a link or comes out of none; what() is one line.
class EFlightLinkError : public std::runtime_error {
public:
    enum class TKind {
        NotALink,       // a fragment that is not #flight=...
        Damaged,        // cut, changed or not ours: nothing of it is played
        ForeignVersion, // made by another version of the game
        TooLarge,       // more ticks, characters or bytes than a link may hold
        Empty,          // a flight without ticks: there is nothing to share
    };
    EFlightLinkError(TKind kind, const std::string& what) : std::runtime_error(what), Kind(kind) {}
    TKind Kind;
};

// A flight out of a link.
struct TSharedFlight {
    std::string Recording; // its input as `volantis --record` writes it
    std::int64_t Ticks = 0;
};

// The code of a flight's input from tick 1 to its last tick (keys, stick and buttons, tick for
// tick). Throws EFlightLinkError: Empty, or TooLarge for exactly the flights whose link
// DecodeFlightLink would refuse as too large, with the same message.
std::string EncodeFlightCode(const TInputScript& flight);

// The code of a version byte and payload as they are, framed and checked: for the tests and the
// fuzz target, which craft payloads the encoder never writes.
std::string FramedFlightCode(std::span<const std::uint8_t> versionAndPayload);

// page + "#flight=" + code; with an empty page the bare fragment, to append to any page.
std::string FlightLink(std::string_view page, std::string_view code);

// Whether text is meant as a link rather than a file name: it has a fragment (a '#', or a
// percent-encoded "%23flight="), or it is a bare code (at least MinFlightCodeChars of base64url's
// characters).
bool LooksLikeFlightLink(std::string_view text);
// Whether text names the flight fragment, "#flight=" or "%23flight=": then it is surely a link.
bool NamesFlightFragment(std::string_view text);
// Whether a file's text is a link rather than a recording: one word, blanks around it ignored,
// that names the flight fragment or is a bare code (a recording's every line has a blank).
bool HoldsFlightLink(std::string_view text);

// The flight in a link `...#flight=CODE` (or `...%23flight=CODE`), a fragment `#flight=CODE` or a
// bare code, blanks around it ignored. Throws EFlightLinkError; nothing is unpacked before the
// frame, its check, its version and the ticks it claims are found good.
TSharedFlight DecodeFlightLink(std::string_view link);

// A flight's length in whole seconds, rounded, at least 1 for a flight with ticks.
std::int64_t FlightSeconds(std::int64_t ticks);
// "A shared flight, 41 s".
std::string SharedFlightTitle(std::int64_t ticks);
