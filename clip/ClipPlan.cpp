/*
 * Checks the stretch asked for and settles the clip's frame count and video bit rate in whole
 * numbers, before anything is rendered. PlanClip fills in missing ends, refuses what cannot be
 * made, then has VideoBitsPerSecondFor spread over the clip's length the bytes left by the margin,
 * the sound and the container.
 */
#include "clip/ClipPlan.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
// What the container takes besides the packets: a block's header, a cluster a key frame, the cues.
constexpr std::int64_t BytesPerBlock = 12;
constexpr std::int64_t FixedBytes = 4096;
// The rate control's aim is not exact: room for it to overshoot (percent of the file).
constexpr std::int64_t MarginPercent = 5;

std::string Seconds(std::int64_t milliseconds)
{
    // As many decimals as it takes, up to the hundredths (140 s, 140.02 s).
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(milliseconds) / 1000.0);
    std::string s = text;
    // "%.2f" puts two decimals after the point, so the loop stops at the point at the latest and
    // never eats a whole number's zeros.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s + " s";
}
} // namespace

TClipPlan PlanClip(std::int64_t flightTicks, std::optional<std::int64_t> from,
                   std::optional<std::int64_t> to)
{
    if (flightTicks < 1)
        throw EClipError("the flight has no ticks to make a clip of");
    const std::string last = std::to_string(flightTicks);
    TClipPlan plan;
    plan.From = from.value_or(1);
    plan.To = to.value_or(flightTicks);
    if (plan.From < 1 || plan.From > flightTicks)
        throw EClipError("--from " + std::to_string(plan.From) +
                         " is outside the flight's ticks, 1 to " + last);
    if (plan.To < 1 || plan.To > flightTicks)
        throw EClipError("--to " + std::to_string(plan.To) +
                         " is outside the flight's ticks, 1 to " + last);
    if (plan.To < plan.From)
        throw EClipError("--to " + std::to_string(plan.To) + " is before --from " +
                         std::to_string(plan.From));
    // Ticks 1 to 10 give 9 / 4 + 1 = 3 frames, at ticks 1, 5 and 9; a single tick still gives one.
    plan.Frames = (plan.To - plan.From) / ClipTicksPerFrame + 1;
    // 7000 frames are exactly 140 s and pass, so the longest stretch is 28,000 ticks.
    if (plan.Milliseconds() > MaxClipMilliseconds)
        throw EClipError("the clip would last " + Seconds(plan.Milliseconds()) +
                         "; a clip lasts at most " + Seconds(MaxClipMilliseconds) +
                         ": choose a stretch with --from and --to");
    plan.VideoBitsPerSecond =
        VideoBitsPerSecondFor(plan.Milliseconds(), MaxClipBytes, plan.SoundBitsPerSecond);
    return plan;
}

int VideoBitsPerSecondFor(std::int64_t milliseconds, std::int64_t bytes, int soundBitsPerSecond)
{
    // At least one frame's time, so the division by ms below cannot be by zero.
    const std::int64_t ms = std::max<std::int64_t>(milliseconds, ClipFrameMilliseconds);
    const std::int64_t frames = ms / ClipFrameMilliseconds;
    const std::int64_t sound = soundBitsPerSecond * ms / 8000;
    // Two blocks are allowed for each picture. For 140 s with sound at 64,000 bits a second:
    // 9,025,000 - 1,120,000 - 4096 - 168,000 = 7,732,904 bytes, which is 441,880 bits a second.
    const std::int64_t left =
        bytes * (100 - MarginPercent) / 100 - sound - FixedBytes - 2 * frames * BytesPerBlock;
    const std::int64_t rate = std::max<std::int64_t>(left, 0) * 8000 / ms;
    // The lower bound holds even when nothing is left, so the file may then pass its limit;
    // RenderFlightClip checks the real size.
    return static_cast<int>(std::clamp<std::int64_t>(rate, 50'000, MaxClipVideoBitsPerSecond));
}
