#include "platform/sdl/QuitSignals.h"

#if VOLANTIS_XLIB
#include <X11/Xlib.h>
#endif

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {
// The handler does nothing else: only a flag is safe there.
volatile std::sig_atomic_t quitRequested = 0, quitSignalled = 0;

extern "C" void RequestQuit(int)
{
    quitRequested = 1;
    quitSignalled = 1;
}

// A handler rather than SIG_IGN: a program the game starts gets the default back on exec.
extern "C" void IgnoreBrokenPipe(int) {}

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
    // Ours even where the parent ignored them (a job started in the background), so that a
    // signal always ends the game through its normal shutdown.
    struct sigaction action {};
    action.sa_handler = RequestQuit;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // A reader gone from a pipe is a refused write (EPIPE), told and survived like a full disk.
    action.sa_handler = IgnoreBrokenPipe;
    sigaction(SIGPIPE, &action, nullptr);
#if VOLANTIS_XLIB
    // SDL keeps the handler it finds and calls it behind its own safety net.
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIoError);
#endif
}

bool QuitRequested()
{
    return quitRequested != 0;
}

bool QuitSignalled()
{
    return quitSignalled != 0;
}

bool TakeQuitRequest()
{
    if (!quitRequested)
        return false;
    quitRequested = 0;
    return true;
}

void SetLastWords(std::function<void()> hook)
{
    LastWords() = std::move(hook);
}
