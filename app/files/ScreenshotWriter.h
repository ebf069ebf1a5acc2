#pragma once

#include "core/PixelFormat.h"

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <span>
#include <thread>
#include <vector>

// Screenshots encoded and written on a thread of their own, so that a shot costs the tick that
// takes it only a copy of the frame. Each shot's path goes to out when it is written, a shot that
// cannot be written is told on errors, both in the order taken. The shots taken are all written
// before the writer goes.
class TScreenshotWriter {
public:
    // The PNG file of 8-bit RGB triples, rows top-down.
    using TEncoder = std::function<std::vector<std::uint8_t>(int width, int height,
                                                             std::span<const std::uint8_t> rgb)>;

    TScreenshotWriter(std::filesystem::path folder, TEncoder encode, std::ostream& out,
                      std::ostream& errors);
    ~TScreenshotWriter();
    TScreenshotWriter(const TScreenshotWriter&) = delete;
    TScreenshotWriter& operator=(const TScreenshotWriter&) = delete;

    // Copies the frame and returns; it is written as taken at time.
    void Take(const TPixelView& frame, const std::tm& time);

private:
    struct TShot {
        std::vector<std::uint8_t> Pixels; // the frame's rows without gaps
        TPixelView View;                  // over Pixels
        std::tm Time;
    };
    void Work();

    const std::filesystem::path folder_;
    const TEncoder encode_;
    std::ostream& out_;
    std::ostream& errors_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TShot> shots_;
    static constexpr std::size_t MaxSpare = 2;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool closing_ = false;
    std::thread worker_; // last: started when everything it reads is there
};
