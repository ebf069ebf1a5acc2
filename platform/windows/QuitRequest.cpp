#include "platform/QuitRequest.h"
#include "platform/windows/ConsoleEvent.h"
#include "platform/windows/SessionEnd.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {
std::atomic<bool> quitRequested{false}, quitSignalled{false};

// Set when the program's files are complete.
HANDLE Completed()
{
    static const HANDLE completed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return completed;
}

// Making the first window starts Wine's desktop, which may take a while on a busy machine.
constexpr DWORD SessionWindowPatienceMs = 10000;

// Asks the game to quit and, with hold, waits for its files (the system ends the process or the
// session as soon as its call returns), at most ConsoleEventPatienceMs.
void RequestQuit(bool hold)
{
    quitRequested = true;
    quitSignalled = true;
    if (hold)
        WaitForSingleObject(Completed(), ConsoleEventPatienceMs);
}

// The hidden window that hears the session end, and the thread that pumps its messages for as
// long as the process runs. Returns once the window is made (or could not be): a program that
// ends at once (--share) must not end while that thread is still making it, which Wine takes
// badly.
void WatchSessionEnd()
{
    const HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([made] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = OnSessionMessage;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = SessionWindowClass;
        RegisterClassW(&windowClass);
        // Top-level and never shown: a message-only window hears no broadcast.
        const HWND window = CreateWindowExW(0, SessionWindowClass, L"Volantis", WS_OVERLAPPED, 0, 0,
                                            0, 0, nullptr, nullptr, instance, nullptr);
        SetEvent(made);
        if (!window)
            return;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
    }).detach();
    WaitForSingleObject(made, SessionWindowPatienceMs);
    CloseHandle(made);
}
} // namespace

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    // Ctrl+C and Ctrl+Break are answered at once; the rest end the process on return, so the
    // game completes its files meanwhile, as a closed window does.
    RequestQuit(event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
                event == CTRL_SHUTDOWN_EVENT);
    return TRUE;
}

LRESULT CALLBACK OnSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE; // the game ends with the session, not before it is sure to end
    case WM_ENDSESSION:
        if (wParam) // FALSE: another program kept the session going
            RequestQuit(true);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void InstallQuitRequests()
{
    // Each call starts anew, nothing complete; the handler and the window are made once.
    ResetEvent(Completed());
    static std::once_flag installed;
    std::call_once(installed, [] {
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
        WatchSessionEnd();
    });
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
