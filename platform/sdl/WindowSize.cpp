#include "platform/sdl/WindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool RealWindowSize([[maybe_unused]] SDL_Window* window, [[maybe_unused]] int& width,
                    [[maybe_unused]] int& height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
#else
    // An SDL without X11 (the browser build): SDL's own size is all there is.
    return false;
#endif
}
