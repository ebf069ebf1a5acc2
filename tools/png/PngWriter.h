#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes 8-bit RGB triples, rows top-down, as a PNG file; throws Exception on failure.
void SavePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb24);

// The same for 8-bit RGBA quadruples (alpha 0 transparent, 255 opaque), written with an alpha
// channel.
void SavePngWithAlpha(const std::string& path, int width, int height,
                      std::span<const std::uint8_t> rgba32);

// The PNG file of 8-bit RGB triples, in memory; throws Exception on failure.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgb24);
