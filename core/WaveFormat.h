#pragma once

#include "core/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The wave format header at the start of a wave's format block (16 bytes for plain PCM).
struct TWaveFormat {
    std::uint16_t FormatTag = 0, Channels = 0;
    std::uint32_t SamplesPerSec = 0, AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0, BitsPerSample = 0;

    static constexpr std::size_t StoredSize = 16;
    static constexpr std::uint16_t Pcm = 1;
    friend constexpr bool operator==(const TWaveFormat&, const TWaveFormat&) = default;
};

// The header read from a format block, little-endian; none when the block is too short.
inline std::optional<TWaveFormat> ParseWaveFormat(std::span<const std::uint8_t> block)
{
    if (block.size() < TWaveFormat::StoredSize)
        return std::nullopt;
    auto u16 = [&](std::size_t at) { return LoadLittleEndian16(block.data() + at); };
    auto u32 = [&](std::size_t at) { return LoadLittleEndian32(block.data() + at); };
    return TWaveFormat{u16(0), u16(2), u32(4), u32(8), u16(12), u16(14)};
}
