/*
 * Checks how PlanClip turns a flight's tick count and an optional stretch into a range, a number
 * of pictures and a video bit rate. Tables of cases cover the stretches it accepts and those it
 * refuses with an EClipError. The last test holds the bit rate between two bounds, so that a clip
 * neither passes its file size nor wastes much of it.
 */
#include "clip/ClipPlan.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

TEST(ClipPlan, FramesAreEveryFourthTickOfTheStretch)
{
    struct {
        std::int64_t ticks;
        // Unset means the flight's own first or last tick. Zero is no substitute for unset: the
        // next test has it refused.
        std::optional<std::int64_t> from, to;
        std::int64_t first, last, frames;
    } cases[] = {
        {3000, {}, {}, 1, 3000, 750}, // the golden flight: 15 s
        {3000, 1001, 1400, 1001, 1400, 100},
        {3000, 1001, 1401, 1001, 1401, 101}, // tick 1401 is the next frame's
        {3000, 3000, {}, 3000, 3000, 1},
        {1, {}, {}, 1, 1, 1},
        {28000, {}, {}, 1, 28000, 7000}, // exactly 140 s
        {900000, 500001, 528000, 500001, 528000, 7000},
    };
    for (const auto& c : cases) {
        const TClipPlan plan = PlanClip(c.ticks, c.from, c.to);
        EXPECT_EQ(plan.From, c.first);
        EXPECT_EQ(plan.To, c.last);
        EXPECT_EQ(plan.Frames, c.frames) << c.ticks;
        EXPECT_EQ(plan.FrameTick(0), c.first);
        // Together these two pin the count: the last picture lies inside the stretch and one more
        // would not. For 1001 to 1400 the last of 100 is at 1397 and the next would be 1401.
        EXPECT_LE(plan.FrameTick(plan.Frames - 1), c.last);
        EXPECT_GT(plan.FrameTick(plan.Frames - 1) + ClipTicksPerFrame, c.last);
        // Four ticks last 20 ms, which is 960 sound frames at 48 kHz.
        EXPECT_EQ(plan.Milliseconds(), c.frames * 20);
        EXPECT_EQ(plan.SoundFrames(), c.frames * 960);
    }
}

TEST(ClipPlan, StretchesThatAreNoClipAreToldInOneLine)
{
    struct {
        std::int64_t ticks;
        std::optional<std::int64_t> from, to;
        const char* message;
    } cases[] = {
        {0, {}, {}, "the flight has no ticks to make a clip of"},
        {3000, 0, {}, "--from 0 is outside the flight's ticks, 1 to 3000"},
        {3000, 3001, {}, "--from 3001 is outside the flight's ticks, 1 to 3000"},
        {3000, {}, 3001, "--to 3001 is outside the flight's ticks, 1 to 3000"},
        {3000, 20, 10, "--to 10 is before --from 20"},
        {28001,
         {},
         {},
         "the clip would last 140.02 s; a clip lasts at most 140 s: choose a stretch with --from "
         "and --to"},
        {720000,
         {},
         {},
         "the clip would last 3600 s; a clip lasts at most 140 s: choose a stretch with --from and "
         "--to"},
    };
    for (const auto& c : cases) {
        try {
            PlanClip(c.ticks, c.from, c.to);
            // Reached only when PlanClip accepts the stretch, which is then the failure.
            ADD_FAILURE() << c.message;
        } catch (const EClipError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ClipPlan, TheBitRateFillsTheFileWithoutPassingIt)
{
    // Sound, video and the container's share together stay under the file's bytes at every
    // length, and short clips stop at the largest rate worth having.
    for (std::int64_t ms : {20, 1000, 15'000, 60'000, 100'000, 140'000}) {
        const int video = VideoBitsPerSecondFor(ms, MaxClipBytes, ClipSoundBitsPerSecond);
        const double bytes = (video + ClipSoundBitsPerSecond) / 8.0 * ms / 1000.0;
        // The remaining twentieth is left for the container's own bytes.
        EXPECT_LE(bytes, MaxClipBytes * 0.95) << ms;
        EXPECT_LE(video, MaxClipVideoBitsPerSecond);
    }
    EXPECT_EQ(VideoBitsPerSecondFor(15'000, MaxClipBytes, ClipSoundBitsPerSecond),
              MaxClipVideoBitsPerSecond);
    const int longest = VideoBitsPerSecondFor(140'000, MaxClipBytes, ClipSoundBitsPerSecond);
    // The lower bound: at the full 140 s a rate that is too cautious would fail here.
    EXPECT_GT((longest + ClipSoundBitsPerSecond) / 8.0 * 140, MaxClipBytes * 0.9);
    // 28000 ticks are 7000 pictures of 20 ms, the same 140,000 ms as above.
    EXPECT_EQ(PlanClip(28000, {}, {}).VideoBitsPerSecond, longest);
}
