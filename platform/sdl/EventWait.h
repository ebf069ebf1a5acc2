#pragma once

#include <chrono>

struct SDL_Window;

// Rests until the window system has something for the program or the time has passed, to the
// microsecond and in one sleep: on X11 a wait on the display connection itself. On Windows, where
// SDL's own wait rests on a window timer of at least 10 ms (half a tick rate of 200 a second), it
// sleeps a millisecond at a time and looks at the message queue between. Where neither is known
// (Wayland, other drivers) it cannot be used, and Usable() says so.
class TEventWait {
public:
    explicit TEventWait(SDL_Window* window);

    bool Usable() const { return usable_; }
    // True when an event may be waiting (or a signal came); false when the time has passed.
    bool WaitFor(std::chrono::nanoseconds time);

private:
    // The X display, opaque outside the one file that knows Xlib, and its connection (both unused
    // without X11).
    [[maybe_unused]] void* display_ = nullptr;
    [[maybe_unused]] int fd_ = -1;
    bool usable_ = false;
};
