/*
 * Runs the whole game headless on the recorded input and taps it from the timer's hook after each
 * tick. RunVolantis returns only when the game ends, so the hook itself stops it, by pushing a
 * close event at the last tick or on a failure. The hook and RenderOnce share the tick count and
 * the stored exception. RenderFlightClip repeats the complete run, with new encoders, while the
 * file is too large.
 */
#include "clip/FlightClip.h"

#include "clip/ClipEncoder.h"
#include "flights/PlaybackInput.h"
#include "game/Form1.h"
#include "platform/Application.h"
#include "platform/DXTimer.h"
#include "platform/headless/HeadlessPlatform.h"
#include "run/GameRun.h"

#include <exception>

namespace {
constexpr int Attempts = 3;

std::vector<std::uint8_t> RenderOnce(const TInputScript& flight, const TClipPlan& plan,
                                     const TClipCodecs& codecs, const TClipProgress& progress,
                                     const std::function<bool()>& cancel)
{
    // Declared before the encoder, which keeps references to both, so they outlive it.
    const std::unique_ptr<TVideoEncoder> video = codecs.Video(
        {ClipWidth, ClipHeight, ClipFramesPerSecond, plan.VideoBitsPerSecond, codecs.Threads});
    const std::unique_ptr<TAudioEncoder> audio = codecs.Audio(plan.SoundBitsPerSecond);
    TClipEncoder encoder(plan, *video, *audio);

    // Every idle call moves the clock one timer interval, so every idle call ticks, as in the
    // replay; the mixer renders each tick's share of the sound at the clip's rate.
    THeadlessPlatform headless(
        {.DesktopBitCount = 32, .ClockStepPerRead = 5, .Sound = true, .SoundRate = ClipSoundRate});
    TPlaybackInput input(flight, headless.Input);
    TPlatform platform = headless.Platform();
    platform.Input = &input;
    TApplication application(platform);

    std::int64_t tick = 0;
    std::exception_ptr failure;
    const int code = RunVolantis(application, [&](TForm1& form) {
        // A tick's input must be in place before the tick runs: the first is set here, and the
        // hook sets each next one.
        input.HoldTick(1);
        form.DXTimer->AfterTimer = [&] {
            // The game may tick again before it handles the close event; such ticks must add no
            // pictures or sound.
            if (failure || tick >= plan.To)
                return;
            ++tick;
            input.HoldTick(tick + 1);
            try {
                // Rendered before the stretch too, and then dropped, so that a sound begun earlier
                // is at its right point when the clip starts.
                headless.Sound->Render(ClipSoundFramesPerTick);
                const std::vector<std::int16_t> sound = headless.Sound->TakeCaptured();
                if (tick >= plan.From) {
                    // With From at 101, pictures are taken after ticks 101, 105, 109, the same
                    // ticks as FrameTick gives.
                    if ((tick - plan.From) % ClipTicksPerFrame == 0) {
                        encoder.AddPicture(headless.Window.Picture());
                        if (progress)
                            progress(encoder.Pictures(), plan.Frames);
                    }
                    encoder.AddSound(sound);
                }
                if (cancel && cancel())
                    throw EClipCancelled();
            } catch (...) {
                // Kept rather than thrown through the game's loop; it is rethrown once RunVolantis
                // has returned.
                failure = std::current_exception();
            }
            if (failure || tick == plan.To)
                headless.Window.PushEvent({TWindowEvent::Kind::Close, 0, 0});
        };
    });
    // Looked at first, because a failure also ends the game early and the checks below would
    // report that instead of its cause.
    if (failure)
        std::rethrow_exception(failure);
    if (code != 0)
        throw EClipError("the game did not start");
    if (tick < plan.To)
        throw EClipError("the game ended at tick " + std::to_string(tick) +
                         ", before the clip's end");
    return encoder.Finish();
}
} // namespace

std::vector<std::uint8_t> RenderFlightClip(const TInputScript& flight, const TClipPlan& plan,
                                           const TClipCodecs& codecs, const TClipProgress& progress,
                                           const std::function<bool()>& cancel)
{
    TClipPlan attempt = plan;
    // Each attempt replays from tick 1, so progress starts over as well.
    for (int i = 1;; ++i) {
        std::vector<std::uint8_t> clip = RenderOnce(flight, attempt, codecs, progress, cancel);
        if (static_cast<std::int64_t>(clip.size()) <= MaxClipBytes)
            return clip;
        if (i == Attempts)
            throw EClipError("the clip came out larger than it may be, " +
                             std::to_string(clip.size()) + " bytes");
        // The rate control overshot: aim lower by as much, with a margin.
        const double scale =
            0.92 * static_cast<double>(MaxClipBytes) / static_cast<double>(clip.size());
        // A file of 10,000,000 bytes gives a scale of 0.92 * 0.95 = 0.874, so 1,000,000 bits a
        // second become about 874,000. A further attempt scales this lowered rate again.
        attempt.VideoBitsPerSecond = static_cast<int>(attempt.VideoBitsPerSecond * scale);
    }
}
