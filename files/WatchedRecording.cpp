/*
 * Switches the recording from the watched script to live input at the hand-over, writing the
 * script's runs once, before the first live tick.
 */
#include "files/WatchedRecording.h"

#include "flights/FlightPlayback.h"
#include "flights/InputRecording.h"

void TWatchedRecording::AfterTick(std::string_view traceRow, std::int64_t tick, std::uint32_t now)
{
    const TInputScript::TTickInput read = input_.TakeTick();
    const std::int64_t handedOverAt = playback_.HandedOverAt();
    if (!flownOn_ && (handedOverAt == 0 || tick < handedOverAt)) {
        files_.AddRow(traceRow, now);
        return;
    }
    if (!flownOn_) {
        flownOn_ = true;
        // With a hand-over at tick 101 the script gives ticks 1 to 100, and tick 101 is added
        // below.
        WriteWatched(handedOverAt - 1);
    }
    files_.Add(traceRow, read, now);
}

void TWatchedRecording::Finish()
{
    if (!flownOn_)
        WriteWatched(playback_.Tick());
    // Keeps a second call from writing the flight again.
    flownOn_ = true;
}

void TWatchedRecording::WriteWatched(std::int64_t ticks)
{
    playback_.Script().ForEachRun(
        [this](std::int64_t length, const TInputScript::TTickInput& input) {
            files_.AddInput(input, length);
        },
        ticks);
}
