#pragma once

#include <windows.h>

// Logging off and shutting down reach a program without a console (a game started from
// Explorer) only through its top-level windows. SDL's window belongs to the game's thread, which
// must go on to complete the files, so InstallQuitRequests makes a hidden top-level window of
// this class on a thread of its own, whose procedure this is (called by the tests as Windows
// would): WM_QUERYENDSESSION lets the session end; WM_ENDSESSION that ends it asks the game to
// quit and returns only once QuitCompleted was said, or after ConsoleEventPatienceMs, as the
// console's handler does, since the session may end as soon as it returns.
LRESULT CALLBACK OnSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr wchar_t SessionWindowClass[] = L"VolantisSessionEnd";
