/*
 * Passes frames from the thread calling Take to one worker thread that encodes and saves them.
 * Take queues a copy of the pixels and Work removes shots from the front, which keeps their order.
 * The mutex guards shots_, spare_ and closing_, and is not held while pixels are copied, encoded
 * or written. Emptied buffers return through spare_ for Take to use again.
 */
#include "app/files/ScreenshotWriter.h"

#include "app/files/ScreenshotFile.h"
#include "pixels/Rgb24.h"

#include <cstring>
#include <exception>
#include <string>

TScreenshotWriter::TScreenshotWriter(std::filesystem::path folder, TEncoder encode,
                                     std::ostream& out, std::ostream& errors)
    : folder_(std::move(folder)), encode_(std::move(encode)), out_(out), errors_(errors),
      worker_([this] { Work(); })
{
}

TScreenshotWriter::~TScreenshotWriter()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so that the worker can't miss it between testing its condition and
        // going to sleep.
        closing_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void TScreenshotWriter::Take(const TPixelView& frame, const std::tm& time)
{
    TShot shot{{}, frame, time};
    {
        // Memory a written shot left: a fresh megabyte costs its page faults on this thread.
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            shot.Pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    const auto rowBytes = static_cast<std::size_t>(frame.Width) *
                          static_cast<std::size_t>(frame.Format.BytesPerPixel());
    shot.Pixels.resize(rowBytes * static_cast<std::size_t>(frame.Height));
    for (int y = 0; y < frame.Height; ++y)
        std::memcpy(shot.Pixels.data() + rowBytes * static_cast<std::size_t>(y), frame.Row(y),
                    rowBytes);
    // The view still points at the caller's frame until here. Moving a vector keeps its storage,
    // so Bits stays valid as the shot passes through the queue.
    shot.View.Bits = shot.Pixels.data();
    shot.View.Pitch = static_cast<int>(rowBytes);
    {
        const std::lock_guard lock(mutex_);
        shots_.push_back(std::move(shot));
    }
    wake_.notify_one();
}

void TScreenshotWriter::Work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return closing_ || !shots_.empty(); });
        // closing_ alone does not end the loop: the queue must be empty too.
        if (shots_.empty())
            return; // closing, and every shot written
        TShot shot = std::move(shots_.front());
        shots_.pop_front();
        lock.unlock();
        // Each message one whole line in one write: the game's thread writes to the same streams.
        std::string told;
        // An exception leaving the thread's function would end the program; caught here, it costs
        // only this shot.
        try {
            const std::vector<std::uint8_t> png =
                encode_(shot.View.Width, shot.View.Height, Rgb24FromView(shot.View));
            told = SaveScreenshotFile(folder_, shot.Time, png).string() + '\n';
            out_ << told << std::flush;
        } catch (const std::exception& e) {
            told = std::string("volantis: ") + e.what() + '\n';
            errors_ << told << std::flush;
        }
        lock.lock();
        if (spare_.size() < MaxSpare)
            spare_.push_back(std::move(shot.Pixels));
    }
}
