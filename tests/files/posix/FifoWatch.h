#pragma once

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

// Watches over code that must open a FIFO without waiting for its other end: should it still be
// at it after a while, the watch opens both ends itself (which ends such a wait), and Waited()
// tells it, so that a lost O_NONBLOCK fails the test at once instead of at its timeout.
class TFifoWatch {
public:
    explicit TFifoWatch(std::string path,
                        std::chrono::milliseconds patience = std::chrono::milliseconds(2000))
        : path_(std::move(path)), thread_([this, patience] {
              std::unique_lock lock(mutex_);
              if (wake_.wait_for(lock, patience, [this] { return done_; }))
                  return;
              // Read and write at once: neither waits, and whoever waits in open returns.
              fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
              waited_ = true;
          })
    {
    }
    ~TFifoWatch() { Waited(); }
    TFifoWatch(const TFifoWatch&) = delete;
    TFifoWatch& operator=(const TFifoWatch&) = delete;

    // Ends the watch: true when what it watched had to be let go.
    bool Waited()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
        // Both ends let go again: a reader later on sees the end of the file.
        if (fd_ >= 0)
            close(std::exchange(fd_, -1));
        return waited_;
    }

private:
    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false, waited_ = false;
    int fd_ = -1;
    std::thread thread_; // last: started when everything it reads is there
};
