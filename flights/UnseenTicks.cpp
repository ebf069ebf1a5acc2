/*
 * Steps the form through a range of ticks with its sound list muted, then puts back the mute
 * setting found at the start.
 */
#include "flights/UnseenTicks.h"

#include "game/FlightState.h"
#include "game/Form1.h"

void RunUnseenTicks(TForm1& form, std::int64_t first, std::int64_t last,
                    const std::function<void(std::int64_t tick)>& holdInput,
                    const std::function<void(std::int64_t tick)>& after, TShotsAfterwards shots)
{
    TWaveCollection& sounds = form.DXWaveList1->Items();
    const bool muted = sounds.Muted;
    sounds.Muted = true;
    // Both ends run; if last is below first no tick does, yet Stop still applies.
    for (std::int64_t tick = first; tick <= last; ++tick) {
        holdInput(tick);
        form.Step();
        if (after)
            after(tick);
    }
    sounds.Muted = muted;
    if (shots == TShotsAfterwards::Stop)
        StopOneShotSounds(form);
}
