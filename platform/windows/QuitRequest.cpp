#include "platform/QuitRequest.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<bool> quitRequested{false}, quitSignalled{false};

// Called on a thread of its own. Ctrl+C and Ctrl+Break are answered at once; for the console
// closed, logging off and shutting down Windows ends the process as soon as the handler returns,
// so the handler waits there while the game completes its files and leaves main (which ends the
// process); Windows gives it 5 seconds for a closed console, more at logoff.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    quitRequested = true;
    quitSignalled = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(20000);
    return TRUE;
}
} // namespace

void InstallQuitRequests()
{
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool QuitRequested()
{
    return quitRequested;
}

bool QuitSignalled()
{
    return quitSignalled;
}

bool TakeQuitRequest()
{
    return quitRequested.exchange(false);
}
