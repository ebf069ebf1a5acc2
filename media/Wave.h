#pragma once

#include "core/WaveFormat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A sound as a sound item stores it: the format block and the sample bytes, both taken as they
// are from a RIFF WAVE image.
class TWave {
public:
    std::vector<std::uint8_t> FormatData;
    std::vector<std::uint8_t> SampleData;

    bool Empty() const { return FormatData.empty() && SampleData.empty(); }
    void Clear()
    {
        FormatData.clear();
        SampleData.clear();
    }
    // The format header at the start of FormatData; none when the block is too short for one.
    std::optional<TWaveFormat> Format() const { return ParseWaveFormat(FormatData); }

    // Reads a wave block. The wave is emptied first and stays empty when the read fails.
    void ReadData(std::span<const std::uint8_t> block);
};
