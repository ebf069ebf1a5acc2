#pragma once

#include "files/OutputFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Streams interleaved 16-bit PCM into a RIFF WAVE file; the chunk sizes are filled in when the
// file is closed.
class TAudioFile {
public:
    // Fails with std::runtime_error "cannot write PATH: reason" when the file cannot be made.
    TAudioFile(const std::string& path, int rate, int channels);
    ~TAudioFile();
    TAudioFile(const TAudioFile&) = delete;
    TAudioFile& operator=(const TAudioFile&) = delete;

    // Fails with std::runtime_error "cannot write PATH: reason" on a refused write.
    void Append(const std::vector<std::int16_t>& samples);
    // Writes the sizes and closes; fails as Append does.
    void Close();
    std::int64_t Frames() const { return samples_ / channels_; }

private:
    std::string Header() const;

    TOutputFile out_;
    int rate_, channels_;
    std::int64_t samples_ = 0;
    bool closed_ = false;
};

// The frames of sound that tick n (counted from 1) stands for at 200 ticks per second: the ticks
// share the second's frames evenly, so at 44100 Hz they take 220 and 221 frames in turn and 400
// ticks make exactly 88200 frames.
int FramesForTick(std::int64_t tick, int rate);
