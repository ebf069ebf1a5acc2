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
    usable_ = true;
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
#elif defined(SDL_VIDEO_DRIVER_WINDOWS)
#include <algorithm>
#include <thread>

TEventWait::TEventWait(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    usable_ = window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WINDOWS;
}

bool TEventWait::WaitFor(std::chrono::nanoseconds time)
{
    // The timer period is 1 ms (AskForPreciseSleeps): each sleep ends within about that, and a
    // message that comes meanwhile waits at most as long.
    const auto until = std::chrono::steady_clock::now() + time;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return true;
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(1)));
    }
}
#else
// An SDL without X11 or Windows (the browser build): no connection to wait on, so Usable() is
// false.
TEventWait::TEventWait(SDL_Window*) {}

bool TEventWait::WaitFor(std::chrono::nanoseconds)
{
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
#endif
