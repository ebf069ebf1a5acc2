#include "platform/sdl/QuitSignals.h"

#if VOLANTIS_XLIB
#include <X11/Xlib.h>
#endif

#include <cstdio>
#if VOLANTIS_XLIB
#include <unistd.h>
#endif
#include <utility>

namespace {
std::function<void()>& LastWords()
{
    static std::function<void()> hook;
    return hook;
}

#if VOLANTIS_XLIB
void SayLastWords()
{
    // Once only: Xlib may report a second error while the first one ends the program.
    if (std::function<void()> hook = std::exchange(LastWords(), nullptr))
        hook();
}

// The process ends here, as Xlib's own handlers end it, but without running the destructors of
// objects whose connection is gone.
[[noreturn]] void End()
{
    std::fflush(nullptr);
    _exit(1);
}

// Every X error that reaches this handler ends the program: SDL puts its own handlers in front
// where it expects errors.
int OnXError(Display* display, XErrorEvent* error)
{
    SayLastWords();
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "volantis: the display refused a request: %s (request %d.%d)\n", text,
                 error->request_code, error->minor_code);
    End();
}

int OnXIoError(Display*)
{
    SayLastWords();
    std::fprintf(stderr, "volantis: the connection to the display was lost\n");
    End();
}
#endif
} // namespace

void InstallQuitSignals()
{
    InstallQuitRequests();
#if VOLANTIS_XLIB
    // SDL keeps the handler it finds and calls it behind its own safety net.
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIoError);
#endif
}

void SetLastWords(std::function<void()> hook)
{
    LastWords() = std::move(hook);
}
