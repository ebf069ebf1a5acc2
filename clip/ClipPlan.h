#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

// What a clip of a flight holds, decided before any tick is run: the stretch of ticks, its
// frames (every fourth tick from the stretch's first: 50 a second of the game's 200), its length
// and the bit rates that keep the file under MaxClipBytes.
inline constexpr int ClipTicksPerFrame = 4;
inline constexpr int ClipFramesPerSecond = 50;
inline constexpr int ClipFrameMilliseconds = 1000 / ClipFramesPerSecond;
inline constexpr int ClipSoundRate = 48000;
inline constexpr int ClipSoundFramesPerTick = ClipSoundRate / 200;
// Each of the game's 640 x 480 pixels a 2 x 2 block: 4:2:0 chroma then keeps every pixel's colour.
inline constexpr int ClipWidth = 1280, ClipHeight = 960;
// A feed's longest video and, with room to spare, a popular chat's largest upload (10 MB).
inline constexpr std::int64_t MaxClipMilliseconds = 140'000;
inline constexpr std::int64_t MaxClipBytes = 9'500'000;
inline constexpr int ClipSoundBitsPerSecond = 64'000;
// More than this buys a short clip nothing the eye sees (BENCHMARKS.md, Clips).
inline constexpr int MaxClipVideoBitsPerSecond = 3'000'000;

// A stretch that cannot be made a clip, in one line.
class EClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TClipPlan {
    std::int64_t From = 1, To = 1; // the ticks of the stretch, both in it
    std::int64_t Frames = 0;
    int VideoBitsPerSecond = 0;
    int SoundBitsPerSecond = ClipSoundBitsPerSecond;

    std::int64_t Milliseconds() const { return Frames * ClipFrameMilliseconds; }
    // The tick whose picture frame n (from 0) shows.
    std::int64_t FrameTick(std::int64_t frame) const { return From + frame * ClipTicksPerFrame; }
    // The sound frames of the whole clip: four ticks for every picture, the last one's included
    // (silence where the stretch ends before it).
    std::int64_t SoundFrames() const { return Frames * ClipTicksPerFrame * ClipSoundFramesPerTick; }
};

// The plan for ticks from..to (defaults: the flight's first and last) of a flight of
// flightTicks; EClipError when the stretch is empty, outside the flight or longer than
// MaxClipMilliseconds.
TClipPlan PlanClip(std::int64_t flightTicks, std::optional<std::int64_t> from,
                   std::optional<std::int64_t> to);

// The video bit rate that fills what bytes leaves, at most MaxClipVideoBitsPerSecond, after the
// sound and the container, over milliseconds.
int VideoBitsPerSecondFor(std::int64_t milliseconds, std::int64_t bytes, int soundBitsPerSecond);
