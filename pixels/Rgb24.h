#pragma once

#include "core/PixelFormat.h"

#include <cstdint>
#include <vector>

// The pixels of a view as 8-bit R, G, B triples, rows top-down without gaps: each channel
// widened from its mask to 0..255 (a format without masks, the palette one, gives black).
std::vector<std::uint8_t> Rgb24FromView(const TPixelView& view);
