/*
 * Program time is SDL's millisecond tick count, wrapping after about 49 days.
 */
#include "platform/Clock.h"

#include <SDL.h>

std::uint32_t TSystemClock::Milliseconds()
{
    return SDL_GetTicks();
}
