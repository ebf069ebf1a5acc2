#pragma once

// Wave fixtures built from bytes and measurements of what the loopback device renders.

#include "platform/SoundBackend.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace soundtest {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void PutU32(Bytes& b, std::uint32_t v)
{
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// A 16-byte wave format block; blockAlign -1 is the correct one.
inline Bytes PcmFormat(int channels, int rate, int bits, int tag = 1, int blockAlign = -1)
{
    const int align = blockAlign < 0 ? channels * bits / 8 : blockAlign;
    Bytes b;
    PutU16(b, static_cast<unsigned>(tag));
    PutU16(b, static_cast<unsigned>(channels));
    PutU32(b, static_cast<std::uint32_t>(rate));
    PutU32(b, static_cast<std::uint32_t>(rate * align));
    PutU16(b, static_cast<unsigned>(align));
    PutU16(b, static_cast<unsigned>(bits));
    return b;
}

// 16-bit little-endian sample bytes, interleaved as given.
inline Bytes Pcm16(const std::vector<std::int16_t>& samples)
{
    Bytes b;
    for (std::int16_t s : samples)
        PutU16(b, static_cast<std::uint16_t>(s));
    return b;
}

// n frames of a constant level.
inline std::vector<std::int16_t> Dc(int frames, std::int16_t level, int channels = 1)
{
    return std::vector<std::int16_t>(static_cast<std::size_t>(frames * channels), level);
}

// Frame i holds the value i + 1, so every rendered sample tells which frame it came from.
inline std::vector<std::int16_t> Ramp(int frames)
{
    std::vector<std::int16_t> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
    return s;
}

// A mono sine of the given pitch at the given rate, a whole number of periods long when the
// rate is a multiple of the pitch, so that it loops without a seam.
inline std::vector<std::int16_t> Sine(int frames, int rate, double hz, double amplitude = 12000)
{
    std::vector<std::int16_t> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate + 0.3)));
    return s;
}

// Interleaved left/right samples as rendered.
struct TRendered {
    std::vector<std::int16_t> Samples;
    int Frames() const { return static_cast<int>(Samples.size() / 2); }
    int L(int frame) const { return Samples[static_cast<std::size_t>(frame) * 2]; }
    int R(int frame) const { return Samples[static_cast<std::size_t>(frame) * 2 + 1]; }
    bool Silent() const
    {
        for (std::int16_t s : Samples)
            if (s != 0)
                return false;
        return true;
    }
    // Sign changes on one side, a measure of pitch.
    int ZeroCrossings(int side) const
    {
        int count = 0;
        for (int i = 1; i < Frames(); ++i) {
            const int a = side == 0 ? L(i - 1) : R(i - 1);
            const int b = side == 0 ? L(i) : R(i);
            if ((a < 0 && b >= 0) || (a >= 0 && b < 0))
                ++count;
        }
        return count;
    }
};

// Renders frames more on the loopback backend and returns them with whatever the backend had
// captured before (waits render too).
inline TRendered Render(TSoundBackend& backend, int frames)
{
    backend.Render(frames);
    return {backend.TakeCaptured()};
}

} // namespace soundtest
