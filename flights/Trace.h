#pragma once

#include <cstdint>
#include <string>

class TForm1;

// One CSV row per tick; doubles print so that they read back exactly, and a column stays empty
// while its object does not exist yet.
std::string TraceHeader();
std::string TraceRow(const TForm1& form, std::int64_t tick);
