#pragma once

#include <cstdint>
#include <span>
#include <string>

// FNV-1a over 64-bit words (and the tail bytes): a quick, stable fingerprint of a frame's bytes,
// as 16 hex digits. Replays write it per tick; the browser build computes the same.
std::string FrameHash(std::span<const std::uint8_t> frame);
