#include "platform/TimerPrecision.h"

#include <sys/prctl.h>

void AskForPreciseSleeps()
{
    // Sleeps of this thread end when asked, not up to 50 us later where the kernel finds it
    // convenient: with that slack a wake-up near the end of a millisecond crossed into the next
    // one and pushed the timer's schedule back. (Waking early and spinning through the rest was
    // measured too: more CPU and no more ticks, with or without a busy process beside.)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}
