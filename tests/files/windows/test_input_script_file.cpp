// Recorded flights read on Windows: a device in the file's place, and a flight whose name is in
// another script.
#include "../FilesTest.h"
#include "WideFile.h"
#include "files/InputScriptFile.h"

#include <gtest/gtest.h>

#include <string>

TEST_F(InputScriptFile, TheNullDeviceIsNoFlight)
{
    EXPECT_EQ(Message("NUL"), "cannot read NUL: it is not a regular file");
}

TEST_F(InputScriptFile, AFlightNamedInAnotherScriptIsRead)
{
    // Полёт-飛行-🛩.input
    const std::string name = "\xd0\x9f\xd0\xbe\xd0\xbb\xd1\x91\xd1\x82-\xe9\xa3\x9b\xe8\xa1\x8c-"
                             "\xf0\x9f\x9b\xa9.input";
    ASSERT_TRUE(WriteWide(Wide(Path(name)), "1-5 39\n7-9 none\n"));
    EXPECT_EQ(ReadRecordedFlight(Path(name)).LastTick(), 9);
}
