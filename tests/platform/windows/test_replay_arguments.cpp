// volantis-replay.exe reads its arguments in UTF-8 from Windows' wide command line: a trace named
// in another script is written under exactly that name, as Windows spells it.
#include "flights/Trace.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The replay beside the tests' folder, where the build puts both.
fs::path Replay()
{
    std::wstring self(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the number of characters written, without the closing zero, so
    // the resize cuts the padding off.
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    // The first parent_path drops the program's name and the second its folder: build/tests/t.exe
    // leads to build/volantis-replay.exe.
    return fs::path(self).parent_path().parent_path() / L"volantis-replay.exe";
}

TEST(ProgramArguments, TheReplayWritesATraceUnderTheNameItWasGiven)
{
    const fs::path folder = fs::temp_directory_path() / L"volantis-arguments";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::wstring name = L"\u00fc-\u65e5\u672c.csv"; // ü-日本.csv
    // The quotes keep a path with spaces as one argument. The string is not const because
    // CreateProcessW may write into the command line it is given.
    std::wstring command =
        L"\"" + Replay().wstring() + L"\" --ticks 5 --trace \"" + (folder / name).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << Replay().string() << ": " << GetLastError();
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    // Starts as a failure, so a code that could not be fetched does not pass for 0.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
    // The folder is listed rather than the expected name opened, so a misspelt name shows up in
    // the failure message.
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    EXPECT_EQ(names, std::vector<std::wstring>{name}) << "not the name it was given";
    std::ifstream trace(folder / name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(trace), {}};
    EXPECT_TRUE(text.starts_with(TraceHeader() + "\n")) << text.substr(0, 80);
    // The header and one line for each of the 5 ticks: 1 + 5 = 6.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    // Closed first, since Windows can refuse to delete a file that is still open.
    trace.close();
    fs::remove_all(folder);
}
} // namespace
