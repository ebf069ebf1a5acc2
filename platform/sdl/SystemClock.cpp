#include "platform/sdl/SystemClock.h"

#include <SDL.h>

std::uint32_t TSystemClock::Milliseconds()
{
    return SDL_GetTicks();
}
