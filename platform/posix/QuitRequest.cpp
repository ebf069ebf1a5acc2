#include "platform/QuitRequest.h"

#include <csignal>
#include <initializer_list>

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
} // namespace

void InstallQuitRequests()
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

void QuitCompleted() {}
