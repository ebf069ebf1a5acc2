// The files a headless run writes, on a device that refuses every byte.
#include "../FilesTest.h"
#include "files/OutputFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST_F(OutputFile, ADeviceThatRefusesEveryByteIsToldAndStays)
{
    TOutputFile full("/dev/full");
    EXPECT_FALSE(full.Add("x") && full.Close());
    EXPECT_EQ(full.Error(), "cannot write /dev/full: No space left on device");
    full.Remove();
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}
