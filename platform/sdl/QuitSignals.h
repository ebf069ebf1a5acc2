#pragma once

#include "platform/QuitRequest.h"

#include <functional>
#include <utility>

// The ways a player or the desktop ends the program from outside. SIGINT, SIGTERM and SIGHUP
// (the terminal closed), or on Windows the console's events (platform/QuitRequest.h), only raise
// a flag that the window's event loop turns into a close
// request, so the game ends the way closing its window ends it. A broken connection to the X
// server (the server gone, xkill) and a fatal X error (the window destroyed by another client)
// cannot be returned from (Xlib would end the process itself): the hook set with SetLastWords
// runs, one line tells what happened, and the process ends there with exit code 1. SIGPIPE
// no longer ends the process: a write to a pipe nobody reads fails with EPIPE.
//
// Installed from the first line of main, before any file is made or window opened.
void InstallQuitSignals();

// Runs on a fatal X error, on the main thread inside the Xlib call that found it: it must not
// call Xlib. Replaces the one set before; an empty function removes it.
void SetLastWords(std::function<void()> hook);

// Sets the hook for as long as it lives.
class TLastWords {
public:
    explicit TLastWords(std::function<void()> hook) { SetLastWords(std::move(hook)); }
    ~TLastWords() { SetLastWords({}); }
    TLastWords(const TLastWords&) = delete;
    TLastWords& operator=(const TLastWords&) = delete;
};
