#include "platform/TimerPrecision.h"

#include <windows.h>

#include <timeapi.h>

void AskForPreciseSleeps()
{
    // Windows' default timer period is 15.6 ms: a 5 ms tick would wait for the next one.
    timeBeginPeriod(1);
}
