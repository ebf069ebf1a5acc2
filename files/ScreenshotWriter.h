#pragma once

#include "core/PixelFormat.h"

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Screenshots encoded and written on a thread of their own, so that a shot costs the tick that
// takes it only a copy of the frame. Each shot's path goes to out when it is written, a shot that
// cannot be written is told on errors, both in the order taken. At most MaxWaiting shots wait to
// be written (a copy of the frame each): one taken beyond them is skipped and told so on errors.
// The shots taken are all written before the writer goes, or Finish returns.
class TScreenshotWriter {
public:
    // The PNG file of 8-bit RGB triples, rows top-down.
    using TEncoder = std::function<std::vector<std::uint8_t>(int width, int height,
                                                             std::span<const std::uint8_t> rgb)>;

    TScreenshotWriter(std::string folder, TEncoder encode, std::ostream& out, std::ostream& errors);
    ~TScreenshotWriter();
    TScreenshotWriter(const TScreenshotWriter&) = delete;
    TScreenshotWriter& operator=(const TScreenshotWriter&) = delete;

    static constexpr std::size_t MaxWaiting = 8;

    // Copies the frame and returns; it is written as taken at time. False for a shot skipped.
    bool Take(const TPixelView& frame, const std::tm& time);
    // Writes every shot taken and ends the writer (a program about to end without its
    // destructors: the display lost). Later shots are skipped.
    void Finish();

private:
    struct TShot {
        std::vector<std::uint8_t> Pixels; // the frame's rows without gaps
        TPixelView View;                  // over Pixels
        std::tm Time;
    };
    void Work();
    void Tell(std::ostream& stream, const std::string& line);

    const std::string folder_; // UTF-8
    const TEncoder encode_;
    std::ostream& out_;
    std::ostream& errors_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TShot> shots_;
    std::size_t waiting_ = 0; // taken and not yet written, the one being written included
    std::mutex tellMutex_;    // out and errors are written from both threads
    static constexpr std::size_t MaxSpare = 2;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool closing_ = false;
    std::thread worker_; // last: started when everything it reads is there
};
