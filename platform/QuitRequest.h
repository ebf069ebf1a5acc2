#pragma once

// Requests from the system to end the program, raised outside the game's thread and read by the
// window's event loop, which turns them into a close request: on Linux SIGINT, SIGTERM and SIGHUP
// (platform/posix), on Windows Ctrl+C, the console closed, logging off and shutting down
// (platform/windows). Installed from the first line of main, before any file is made.
void InstallQuitRequests();

// True once a request came; TakeQuitRequest also clears it.
bool QuitRequested();
bool TakeQuitRequest();
// True once a request came, taken or not: what a write a reader holds up gives up on, also
// while the game ends after the close request.
bool QuitSignalled();
