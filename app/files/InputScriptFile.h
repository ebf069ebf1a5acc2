#pragma once

#include "flights/InputScript.h"

#include <cstddef>
#include <string>

// A recorded flight (an input script) is at most this large: an hour of keys changing every
// tick stays below it, and its spans stay a few hundred megabytes below any sensible memory.
constexpr std::size_t MaxInputScriptBytes = 16u << 20;

// The input script in a file, read as the settings file is (a regular file of at most
// MaxInputScriptBytes, opened without blocking); throws std::runtime_error
// "cannot read PATH: reason" or "PATH:LINE: what", printable whatever the file holds.
TInputScript ReadInputScriptFile(const std::string& path);

// A recorded flight named on a command line: a path that exists is a file, read as above;
// otherwise what looks like a flight link (a URL or fragment with #flight=CODE, or a bare code) is
// decoded; anything else is a file that cannot be read. Throws std::runtime_error, one printable
// line; a link's message says why it is not played (damaged, another version, too large).
TInputScript ReadRecordedFlight(const std::string& fileOrLink);
