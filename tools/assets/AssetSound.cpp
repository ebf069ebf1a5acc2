#include "tools/assets/ArtMath.h"
#include "tools/assets/AssetMaker.h"

#include "media/BlockWriter.h"

#include <array>

using art::Clamp;
using art::Hash;
using art::Sine;

namespace {
// White noise in -32768 .. 32767 from a counter.
int Noise(std::uint32_t seed, std::uint32_t n)
{
    return static_cast<int>(Hash(seed, n) >> 16) - 32768;
}

// Fixed-point exponential decay: value x factor / 65536 per sample.
struct TDecay {
    std::int64_t Value;
    std::int64_t Factor;
    int Next()
    {
        const int v = static_cast<int>(Value);
        Value = Value * Factor / 65536;
        return v;
    }
};
} // namespace

std::vector<std::uint8_t> MakeGunShot()
{
    // One round of a machine gun: a hard crack of bright noise, the muzzle blast as darker
    // noise, and a short low thump, all dying away within 85 ms. The right channel hears the
    // blast a touch later and a little differently, which gives it some width.
    constexpr int frames = 679, rate = 8000;
    std::vector<std::uint8_t> samples;
    samples.reserve(frames * 4);
    std::array<std::array<int, frames>, 2> out{};
    for (int ch = 0; ch < 2; ++ch) {
        const int delay = ch * 2;
        TDecay crack{65536, 60400}; // about 12 samples
        TDecay blast{65536, 64600}; // about 68 samples
        TDecay thump{65536, 65050}; // about 135 samples
        int low = 0, lower = 0;
        for (int n = 0; n < frames; ++n) {
            const int t = n - delay;
            if (t < 0) {
                out[static_cast<std::size_t>(ch)][static_cast<std::size_t>(n)] = 0;
                continue;
            }
            const int white =
                Noise(17 + static_cast<std::uint32_t>(ch), static_cast<std::uint32_t>(t));
            // Two one-pole low passes darken the blast.
            low += (white - low) / 3;
            lower += (low - lower) / 4;
            const int attack = std::min(t + 1, 4); // the first samples rise over half a millisecond
            std::int64_t v = 0;
            v += std::int64_t{white} * crack.Next() / 65536 * 7 / 10;
            v += std::int64_t{lower} * blast.Next() / 65536 * 22 / 10;
            // A 70 Hz thump, its pitch falling slightly as it fades.
            const int freq = 70 - t / 40;
            v += std::int64_t{Sine(std::int64_t{freq} * t, rate)} * thump.Next() / 65536 * 6 / 10;
            v = v * attack / 4;
            // The last 64 frames fade out so the shot ends on silence.
            const int tail = frames - n;
            if (tail < 64)
                v = v * tail / 64;
            out[static_cast<std::size_t>(ch)][static_cast<std::size_t>(n)] =
                Clamp(static_cast<int>(v), -32767, 32767);
        }
    }
    for (int n = 0; n < frames; ++n)
        for (int ch = 0; ch < 2; ++ch) {
            const auto v = static_cast<std::uint16_t>(
                out[static_cast<std::size_t>(ch)][static_cast<std::size_t>(n)]);
            samples.push_back(static_cast<std::uint8_t>(v));
            samples.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    const std::uint16_t align = 4;
    return WriteWaveBlock({TWaveFormat::Pcm, 2, rate, rate * align, align, 16}, samples);
}

std::vector<std::uint8_t> MakeEngineDrone()
{
    // A rotary engine and its propeller: a buzzing 90 Hz firing note rich in harmonics, the
    // blades beating it at 30 Hz, a slow waver, and some rushing air. Every part repeats a
    // whole number of times in the 32234 samples, so the loop joins without a click.
    constexpr int count = 32234, rate = 10000;
    constexpr int firing = 290; // cycles per loop: 290 x 10000 / 32234 = 90 Hz
    constexpr int blades = 97;  // 30 Hz
    constexpr int waver = 3;    // 0.9 Hz
    constexpr std::array<int, 12> harmonic = {100, 70, 58, 30, 26, 18, 14, 9, 8, 5, 4, 3};
    std::vector<int> noise(count);
    for (int n = 0; n < count; ++n)
        noise[static_cast<std::size_t>(n)] = Noise(29, static_cast<std::uint32_t>(n));
    // Low-passed air noise; the filter wraps around the loop like everything else.
    constexpr std::array<int, 9> taps = {1, 3, 6, 9, 10, 9, 6, 3, 1};
    std::vector<int> air(count);
    for (int n = 0; n < count; ++n) {
        std::int64_t sum = 0;
        for (std::size_t k = 0; k < taps.size(); ++k)
            sum += std::int64_t{taps[k]} *
                   noise[static_cast<std::size_t>((n - static_cast<int>(k) + count) % count)];
        air[static_cast<std::size_t>(n)] = static_cast<int>(sum / 48);
    }
    std::vector<std::uint8_t> samples;
    samples.reserve(count);
    for (int n = 0; n < count; ++n) {
        std::int64_t tone = 0;
        for (std::size_t h = 0; h < harmonic.size(); ++h) {
            const std::int64_t k = static_cast<std::int64_t>(h + 1) * firing;
            const std::int64_t phase = k * n + static_cast<std::int64_t>(h) * 4111;
            tone += std::int64_t{harmonic[h]} * Sine(phase, count);
        }
        tone /= 100; // about -110000 .. 110000 in the loudest moments
        const std::int64_t beat =
            32767 * 10 + std::int64_t{Sine(std::int64_t{blades} * n, count)} * 3;
        const std::int64_t slow = 32767 * 20 + Sine(std::int64_t{waver} * n, count);
        std::int64_t v = tone * beat / (32767 * 13) * slow / (32767 * 21);
        v += air[static_cast<std::size_t>(n)];
        // Scale to 8 bits around the centre 128.
        const int s = 128 + Clamp(static_cast<int>(v * 80 / 100000), -120, 120);
        samples.push_back(static_cast<std::uint8_t>(s));
    }
    return WriteWaveBlock({TWaveFormat::Pcm, 1, rate, rate, 1, 8}, samples);
}
