#include "platform/PresentPacer.h"

void TPresentPacer::SetRefreshRate(int hertz)
{
    if (hertz <= 0)
        hertz = 60;
    period_ = hertz >= 200 ? TTime::zero() : TTime(1'000'000'000 / hertz);
}

bool TPresentPacer::Offer(TTime now)
{
    if (Period() == TTime::zero() || !started_ || now >= next_) {
        Shown(now);
        return true;
    }
    pending_ = true;
    return false;
}

void TPresentPacer::Flushed(TTime now)
{
    Shown(now);
}

void TPresentPacer::Shown(TTime now)
{
    pending_ = false;
    // The next slot on the grid; after a stall of more than a refresh the grid starts anew.
    next_ = started_ && now - next_ < Period() ? next_ + Period() : now + Period();
    started_ = true;
}
