// The console's events and the session's end reach the game as a quit request, as SIGTERM does on
// Linux, and a closed console or a logoff waits for the files to be complete before Windows ends
// the process.
#include "platform/QuitRequest.h"
#include "platform/windows/ConsoleEvent.h"
#include "platform/windows/SessionEnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// Windows calls the handler on a thread of its own. Ctrl+Break is answered at once.
TEST(QuitRequest, ABreakAsksTheGameToQuit)
{
    InstallQuitRequests();
    // Installed: only a handler that is there can be taken away.
    ASSERT_TRUE(SetConsoleCtrlHandler(OnConsoleEvent, FALSE));
    ASSERT_TRUE(SetConsoleCtrlHandler(OnConsoleEvent, TRUE));
    TakeQuitRequest();
    ASSERT_FALSE(QuitRequested());
    std::thread windows([] { EXPECT_TRUE(OnConsoleEvent(CTRL_BREAK_EVENT)); });
    windows.join();
    EXPECT_TRUE(QuitRequested());
    EXPECT_TRUE(QuitSignalled());
    EXPECT_TRUE(TakeQuitRequest());
    EXPECT_FALSE(QuitRequested());
    EXPECT_TRUE(QuitSignalled()) << "a write a reader holds up must still give up";
}

TEST(QuitRequest, AClosedConsoleHoldsTheProcessUntilTheFilesAreComplete)
{
    TakeQuitRequest();
    std::atomic<bool> returned{false};
    std::thread windows([&] {
        OnConsoleEvent(CTRL_CLOSE_EVENT);
        returned = true;
    });
    for (int i = 0; i < 300 && !QuitRequested(); ++i)
        Sleep(10);
    EXPECT_TRUE(TakeQuitRequest()) << "the game is asked to quit at once";
    Sleep(300);
    EXPECT_FALSE(returned) << "Windows would end the process before the files are complete";
    const DWORD completed = GetTickCount();
    {
        const TQuitCompletion completion; // main's last object, going
    }
    windows.join();
    EXPECT_LT(GetTickCount() - completed, 1000u) << "held past the files' completion";
    // Logging off later finds the files complete: no wait.
    const DWORD start = GetTickCount();
    EXPECT_TRUE(OnConsoleEvent(CTRL_LOGOFF_EVENT));
    EXPECT_LT(GetTickCount() - start, 1000u);
}

// A game started from Explorer has no console: logging off reaches it through a hidden window of
// a thread of its own, which InstallQuitRequests made with this procedure. Windows sends the
// messages from another thread and ends the session once WM_ENDSESSION returns.
TEST(QuitRequest, LoggingOffWithoutAConsoleHoldsTheSessionUntilTheFilesAreComplete)
{
    InstallQuitRequests(); // a program starting: nothing complete yet
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), SessionWindowClass, &windowClass))
        << "no window to hear the session end";
    EXPECT_EQ(windowClass.lpfnWndProc, &OnSessionMessage);

    TakeQuitRequest();
    // Asked first, and told when another program kept the session: nothing ends.
    EXPECT_EQ(OnSessionMessage(nullptr, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(OnSessionMessage(nullptr, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF), 0);
    EXPECT_FALSE(QuitRequested());
    std::atomic<bool> returned{false};
    std::thread windows([&] {
        EXPECT_EQ(OnSessionMessage(nullptr, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF), 0);
        returned = true;
    });
    for (int i = 0; i < 300 && !QuitRequested(); ++i)
        Sleep(10);
    EXPECT_TRUE(TakeQuitRequest()) << "the game is asked to quit at once";
    EXPECT_TRUE(QuitSignalled());
    Sleep(300);
    EXPECT_FALSE(returned) << "Windows would end the session before the files are complete";
    const DWORD completed = GetTickCount();
    {
        const TQuitCompletion completion; // main's last object, going
    }
    windows.join();
    EXPECT_LT(GetTickCount() - completed, 1000u) << "held past the files' completion";
}
} // namespace
