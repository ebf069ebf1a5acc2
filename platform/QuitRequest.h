#pragma once

// Requests from the system to end the program, raised outside the game's thread and read by the
// window's event loop, which turns them into a close request: on Linux SIGINT, SIGTERM and SIGHUP
// (platform/posix), on Windows Ctrl+C, the console closed, and logging off and shutting down, heard
// by the console's handler and, without a console, by a hidden window (platform/windows).
// Installed from the first line of main, before any file is made.
void InstallQuitRequests();

// True once a request came; TakeQuitRequest also clears it.
bool QuitRequested();
bool TakeQuitRequest();
// True once a request came, taken or not: what a write a reader holds up gives up on, also
// while the game ends after the close request.
bool QuitSignalled();

// Said as the program ends, its files complete. On Windows a closed console, a logoff or a
// shutdown holds the process in the console's handler, or the session in the hidden window's
// WM_ENDSESSION, until then: Windows ends the process as soon as that call returns. Nothing on
// Linux, where the signal's handler returned at once.
void QuitCompleted();

// Says QuitCompleted when it goes: made first in main, so it goes last, after the files.
class TQuitCompletion {
public:
    TQuitCompletion() = default;
    ~TQuitCompletion() { QuitCompleted(); }
    TQuitCompletion(const TQuitCompletion&) = delete;
    TQuitCompletion& operator=(const TQuitCompletion&) = delete;
};
