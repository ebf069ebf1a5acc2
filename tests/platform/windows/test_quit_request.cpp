#include "platform/QuitRequest.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>

namespace {

// Ctrl+C in the console the game runs in reaches it as a quit request, as SIGINT does on Linux
// (Windows calls the handler on a thread of its own).
TEST(QuitRequest, CtrlCInTheConsoleIsAQuitRequest)
{
    InstallQuitRequests();
    TakeQuitRequest();
    AllocConsole(); // none when the tests' output goes to a pipe; fails harmlessly otherwise
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!QuitRequested() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(QuitRequested());
    EXPECT_TRUE(TakeQuitRequest());
    EXPECT_FALSE(QuitRequested());
}

} // namespace
