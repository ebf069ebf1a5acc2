/*
 * Hands frames from the calling thread to a worker through a queue under one mutex. Take reserves
 * a place, copies the pixels and queues the shot; Work encodes and saves the shots one by one, in
 * queue order. A second mutex covers only the two streams, so printing a line does not hold up the
 * queue. Finish sets the flag that both sides read and waits for the worker to empty the queue.
 */
#include "files/ScreenshotWriter.h"

#include "files/ScreenshotFile.h"
#include "pixels/Rgb24.h"

#include <cstring>
#include <exception>
#include <string>

TScreenshotWriter::TScreenshotWriter(std::string folder, TEncoder encode, std::ostream& out,
                                     std::ostream& errors)
    : folder_(std::move(folder)), encode_(std::move(encode)), out_(out), errors_(errors),
      worker_([this] { Work(); })
{
}

TScreenshotWriter::~TScreenshotWriter()
{
    Finish();
}

void TScreenshotWriter::Finish()
{
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    // A second call, as the destructor's after an explicit one, finds nothing left to join. A
    // thread cannot join itself either, so a call on the worker returns without waiting.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void TScreenshotWriter::Tell(std::ostream& stream, const std::string& line)
{
    // One whole line in one write: the game's thread writes to the same streams.
    const std::lock_guard lock(tellMutex_);
    stream << line << std::flush;
}

bool TScreenshotWriter::Take(const TPixelView& frame, const std::tm& time)
{
    TShot shot{{}, frame, time};
    std::string skipped;
    {
        const std::lock_guard lock(mutex_);
        if (closing_)
            skipped = "the game is ending";
        else if (waiting_ >= MaxWaiting)
            skipped = std::to_string(waiting_) + " shots are still being written";
        else
            ++waiting_;
        // Memory a written shot left: a fresh megabyte costs its page faults on this thread.
        if (skipped.empty() && !spare_.empty()) {
            shot.Pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!skipped.empty()) {
        Tell(errors_, "volantis: screenshot skipped: " + skipped + '\n');
        return false;
    }
    const auto rowBytes = static_cast<std::size_t>(frame.Width) *
                          static_cast<std::size_t>(frame.Format.BytesPerPixel());
    shot.Pixels.resize(rowBytes * static_cast<std::size_t>(frame.Height));
    for (int y = 0; y < frame.Height; ++y)
        std::memcpy(shot.Pixels.data() + rowBytes * static_cast<std::size_t>(y), frame.Row(y),
                    rowBytes);
    // The view copied from the frame still points at the caller's pixels. Moving a vector keeps
    // its buffer, so Bits stays valid as the shot passes through the queue.
    shot.View.Bits = shot.Pixels.data();
    shot.View.Pitch = static_cast<int>(rowBytes);
    {
        const std::lock_guard lock(mutex_);
        shots_.push_back(std::move(shot));
    }
    wake_.notify_one();
    return true;
}

void TScreenshotWriter::Work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return closing_ || !shots_.empty(); });
        if (shots_.empty())
            return; // closing, and every shot written
        TShot shot = std::move(shots_.front());
        shots_.pop_front();
        // Encoding and saving run unlocked, so that Take can go on queueing meanwhile.
        lock.unlock();
        try {
            const std::vector<std::uint8_t> png =
                encode_(shot.View.Width, shot.View.Height, Rgb24FromView(shot.View));
            Tell(out_, SaveScreenshotFile(folder_, shot.Time, png) + '\n');
        } catch (const std::exception& e) {
            Tell(errors_, std::string("volantis: ") + e.what() + '\n');
        }
        lock.lock();
        // A shot that failed comes here too and gives back its place and its memory.
        --waiting_;
        if (spare_.size() < MaxSpare)
            spare_.push_back(std::move(shot.Pixels));
    }
}
