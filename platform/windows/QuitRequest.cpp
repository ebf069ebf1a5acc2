#include "platform/QuitRequest.h"
#include "platform/windows/ConsoleEvent.h"

#include <atomic>

namespace {
std::atomic<bool> quitRequested{false}, quitSignalled{false};

// Set once, when the program's files are complete.
HANDLE Completed()
{
    static const HANDLE completed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return completed;
}
} // namespace

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    quitRequested = true;
    quitSignalled = true;
    // Ctrl+C and Ctrl+Break are answered at once; the rest end the process on return, so the
    // game completes its files meanwhile, as a closed window does.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(Completed(), ConsoleEventPatienceMs);
    return TRUE;
}

void InstallQuitRequests()
{
    Completed();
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

void QuitCompleted()
{
    SetEvent(Completed());
}
