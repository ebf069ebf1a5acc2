// The files a headless run writes, on Windows: one another program holds (a table open in a
// spreadsheet) is refused and told, and the device NUL takes every byte.
#include "../FilesTest.h"
#include "WideFile.h"
#include "files/OutputFile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST_F(OutputFile, AFileAnotherProgramHoldsIsToldAndKept)
{
    Put("t.csv", "kept");
    const HANDLE holder = CreateFileW(Wide(Path("t.csv")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::string error;
    try {
        TOutputFile file(Path("t.csv"));
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    CloseHandle(holder);
    EXPECT_EQ(error, "cannot write " + Path("t.csv") + ": Permission denied");
    EXPECT_EQ(Get("t.csv"), "kept");
}

TEST_F(OutputFile, TheNullDeviceTakesEverything)
{
    TOutputFile file("NUL");
    EXPECT_TRUE(file.Add(std::string(3 * TOutputFile::PieceBytes, 'x')));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Error(), "");
}
