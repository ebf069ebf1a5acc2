#pragma once

#include <windows.h>

// The console's handler that InstallQuitRequests installs, called by Windows on a thread of its
// own (and by the tests as Windows would): every event asks the game to quit; for the console
// closed, logging off and shutting down it returns only once QuitCompleted was said, or after
// ConsoleEventPatienceMs, since Windows ends the process when it returns.
BOOL WINAPI OnConsoleEvent(DWORD event);

// Longer than Windows waits for a closed console (5 s): it is Windows that ends the wait.
inline constexpr DWORD ConsoleEventPatienceMs = 20000;
