// The flight files on Windows: a trace another program holds open (a spreadsheet) is refused
// before the flight and told, and nothing is changed.
#include "../FilesTest.h"
#include "WideFile.h"
#include "files/FlightFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

TEST_F(FlightFiles, AFileAnotherProgramHoldsIsToldAndNothingIsMade)
{
    Put("t.csv", "kept\n");
    const HANDLE holder = CreateFileW(Wide(Path("t.csv")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::string error;
    try {
        TFlightFiles files(Path("r.input"), Path("t.csv"), std::cerr);
        ADD_FAILURE() << "a held file opened";
    } catch (const EFlightFilesError& e) {
        EXPECT_FALSE(e.UsageError);
        error = e.what();
    }
    CloseHandle(holder);
    EXPECT_EQ(error, "cannot write " + Path("t.csv") + ": Permission denied");
    EXPECT_EQ(Get("t.csv"), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(Path("r.input")));
}
