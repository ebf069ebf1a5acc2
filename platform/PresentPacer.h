#pragma once

#include <chrono>

// Which frames reach the screen: at most one per refresh of the display, on a grid of refresh
// periods so that a 200-tick game on a 60 Hz screen shows 60 frames a second, evenly. A frame
// that is not shown waits; the next one replaces it, and if none comes in time the window shows
// the waiting one itself (see FlushBefore). On displays of 200 Hz and more, or when asked, every
// frame is shown.
class TPresentPacer {
public:
    using TTime = std::chrono::nanoseconds; // on any steady clock

    // Refreshes per second; 0 or less when the system does not say (taken as 60).
    void SetRefreshRate(int hertz);
    void SetEveryFrame(bool on) { everyFrame_ = on; }
    TTime Period() const { return everyFrame_ ? TTime::zero() : period_; }

    // A new frame at now: true when it is to be shown now, else it becomes the waiting frame.
    bool Offer(TTime now);
    // The waiting frame was shown at now.
    void Flushed(TTime now);
    // The waiting frame is no longer there to be shown.
    void Drop() { pending_ = false; }
    bool Pending() const { return pending_; }
    // When the waiting frame may be shown: the start of the next refresh.
    TTime Due() const { return next_; }
    // Whether a wait until then must stop at Due() to show the waiting frame: the next frame
    // would come more than half a refresh after it.
    bool FlushBefore(TTime until) const { return pending_ && until > next_ + Period() / 2; }

private:
    void Shown(TTime now);

    TTime period_ = std::chrono::nanoseconds(1'000'000'000 / 60);
    bool everyFrame_ = false;
    bool pending_ = false;
    bool started_ = false;
    TTime next_{};
};
