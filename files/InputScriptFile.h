#pragma once

#include "flights/InputScript.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// A recorded flight (an input script) is at most this large: an hour of keys changing every
// tick stays below it, and its spans stay a few hundred megabytes below any sensible memory.
constexpr std::size_t MaxInputScriptBytes = 16u << 20;

// The name that stands for standard input where a flight is named on a command line.
inline constexpr std::string_view StandardInputName = "-";

// The flight in a file, read as the settings file is (a regular file of at most
// MaxInputScriptBytes, opened without blocking): a recording, or a link when the file holds one
// (HoldsFlightLink). A flight without ticks is refused: there is nothing to play. Throws
// std::runtime_error "cannot read PATH: reason", "PATH:LINE: what" or "PATH: what", printable
// whatever the file holds and with a long path cut.
TInputScript ReadInputScriptFile(const std::string& path);

// A recorded flight named on a command line: "-" is standard input, read to its end (at most
// MaxInputScriptBytes; a wait that giveUp ends is refused) and taken as a file's text; a path that
// exists is a file, read as above; otherwise what looks like a flight link (a URL or fragment with
// #flight=CODE, or a bare code) is decoded; anything else is a file that cannot be read. Throws
// std::runtime_error, one printable line; a link's message says why it is not played (damaged,
// another version, too large), and that there is no such file where the text might name one.
TInputScript ReadRecordedFlight(const std::string& fileOrLink,
                                const std::function<bool()>& giveUp = {});

// A file's name or a link as a message shows it: one longer than MaxShownNameBytes is cut, "...".
inline constexpr std::size_t MaxShownNameBytes = 60;
std::string ShownName(std::string_view name);
