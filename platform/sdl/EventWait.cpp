#include "platform/sdl/EventWait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <poll.h>

#include <cerrno>
#include <ctime>

TEventWait::TEventWait(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    display_ = info.info.x11.display;
    fd_ = ConnectionNumber(info.info.x11.display);
}

bool TEventWait::WaitFor(std::chrono::nanoseconds time)
{
    // Events already read from the connection (by SDL's last pump, or into Xlib's queue while a
    // reply was awaited) would not wake the poll.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || QLength(static_cast<Display*>(display_)))
        return true;
    if (time.count() <= 0)
        return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((time - seconds).count())};
    pollfd connection{fd_, POLLIN, 0};
    const int ready = ppoll(&connection, 1, &timeout, nullptr);
    // A signal counts as an event: a quit signal is turned into a close request (QuitSignals.h).
    return ready > 0 || (ready < 0 && errno == EINTR);
}
#else
// An SDL without X11 (the browser and Windows builds): no connection to wait on, so Usable() is
// false.
TEventWait::TEventWait(SDL_Window*) {}

bool TEventWait::WaitFor(std::chrono::nanoseconds)
{
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
#endif
