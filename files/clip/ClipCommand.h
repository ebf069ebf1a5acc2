#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

// --clip FLIGHT|LINK OUT [--from TICK] [--to TICK], as volantis and volantis-replay run it.
struct TClipRequest {
    std::string Flight; // a file or a link
    std::string Out;
    std::optional<std::int64_t> From, To;
};

// Reads the flight, makes its clip and writes it whole in one step (a new file renamed into
// place), so OUT holds the whole clip or what it held before. Problems are told on err as
// "PROGRAM: ..." lines; the exit code is the game's: 2 for a flight that cannot be read or made
// a clip (damaged, too long, a stretch outside it, OUT naming the flight), 1 for an output the
// system refuses, a codec's failure or a stop asked for by cancel. With progress, a line on err
// tells how far the work is, rewritten in place.
int MakeClipFile(const TClipRequest& request, const std::string& program, std::ostream& err,
                 bool progress, const std::function<bool()>& cancel = {});
