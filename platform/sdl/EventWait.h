#pragma once

#include <chrono>

struct SDL_Window;

// Rests until the window system has something for the program or the time has passed, to the
// microsecond and in one sleep: on X11 a wait on the display connection itself. Where no such
// connection is known (Wayland, other drivers) it cannot be used, and Usable() says so.
class TEventWait {
public:
    explicit TEventWait(SDL_Window* window);

    bool Usable() const { return fd_ >= 0; }
    // True when an event may be waiting (or a signal came); false when the time has passed.
    bool WaitFor(std::chrono::nanoseconds time);

private:
    // The X display, opaque outside the one file that knows Xlib (unused without X11).
    [[maybe_unused]] void* display_ = nullptr;
    int fd_ = -1;
};
