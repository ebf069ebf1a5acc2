#pragma once

#include "files/FlightFiles.h"

#include <cstdint>
#include <string_view>

class TFlightPlayback;
class TRecordingInput;

// What --record and --trace write while a recorded flight is watched. The trace has a row for
// every tick run, as seen (a jump starts again at the moment gone to). The recording is the
// flight that was flown: while it is watched nothing is written, since a jump may take back
// what was seen; once the viewer flies on, the watched flight's ticks before the hand-over
// and then what the game reads; when the game ends while watching, the flight up to where it
// stood. So it is always a whole flight, replayed from tick 1 to what was seen last.
class TWatchedRecording {
public:
    TWatchedRecording(TFlightFiles& files, const TFlightPlayback& playback, TRecordingInput& input)
        : files_(files), playback_(playback), input_(input)
    {
    }

    // After each tick: its trace row and, once flown on, its input.
    void AfterTick(std::string_view traceRow, std::int64_t tick, std::uint32_t now);
    // When the game has ended.
    void Finish();

private:
    void WriteWatched(std::int64_t ticks);

    TFlightFiles& files_;
    const TFlightPlayback& playback_;
    TRecordingInput& input_;
    bool flownOn_ = false;
};
