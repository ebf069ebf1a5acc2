// A controller mappings file read once, its lines found by the device they are for: lines for
// other systems left out, a later line for a GUID replacing the earlier, a device's group (its
// GUID whatever its CRC and version) handed out once.
#include "platform/sdl/ControllerMappingIndex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using TLines = std::vector<std::string_view>;

std::string Guid(unsigned device, unsigned crc = 0, unsigned version = 0)
{
    char guid[33];
    std::snprintf(guid, sizeof guid, "0300%04x5e040000%08x%04x0000", crc, device, version);
    return guid;
}
} // namespace

TEST(ControllerMappingIndex, ReadsTheLinesForThisSystem)
{
    const std::string a = Guid(1), b = Guid(2);
    const std::string text =
        "# a comment with platform:Linux,\n" + a + ",Pad A,a:b0,platform:Linux,\n" + b +
        ",Pad B,a:b0,platform:Windows,\n" + b + ",Pad B,a:b1,platform:linux,\r\n" + a +
        ",Pad A without a platform,a:b0,\n" + a + ",Pad A cut short,a:b0,platform:Linux\n" +
        "xinput,XInput Controller,a:b0,platform:Linux,\n" +
        "DEFAULT,Any Pad,a:b0,platform:Linux,\n" + "12345,Not A GUID,a:b0,platform:Linux,\n" +
        Guid(3).substr(0, 31) + "g,Not Hex,a:b0,platform:Linux,";
    TControllerMappingIndex index(text, "Linux");
    EXPECT_EQ(index.Count(), 4u);
    EXPECT_EQ(index.General(), (TLines{"xinput,XInput Controller,a:b0,platform:Linux,",
                                       "DEFAULT,Any Pad,a:b0,platform:Linux,"}));
    EXPECT_EQ(index.Take(a), TLines{a + ",Pad A,a:b0,platform:Linux,"});
    EXPECT_EQ(index.Take(b), TLines{b + ",Pad B,a:b1,platform:linux,\r"});
    EXPECT_TRUE(index.Take(a).empty()); // handed out once
    EXPECT_TRUE(index.Take(Guid(3)).empty());
    EXPECT_TRUE(index.Take("not a guid").empty());
    EXPECT_EQ(TControllerMappingIndex(text, "Windows").Count(), 1u);
}

TEST(ControllerMappingIndex, ADeviceGetsEveryLineSdlMayChooseFrom)
{
    const std::string plain = Guid(7), withCrc = Guid(7, 0xBEEF), v2 = Guid(7, 0, 2);
    std::string upper = Guid(7, 0, 3);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string text =
        plain + ",Old,a:b0,platform:Linux,\n" + v2 + ",Version 2,a:b0,platform:Linux,\n" + plain +
        ",By CRC,a:b0,crc:beef,platform:Linux,\n" + plain + ",New,a:b1,platform:Linux,\n" + upper +
        ",Version 3,a:b0,platform:Linux,\n" + Guid(8) + ",Other,a:b0,platform:Linux,\n";
    TControllerMappingIndex index(text, "Linux");
    EXPECT_EQ(index.Count(), 5u);
    // The device as SDL names it, with its CRC: its whole group, the later plain line in the
    // earlier one's place.
    EXPECT_EQ(index.Take(withCrc),
              (TLines{plain + ",New,a:b1,platform:Linux,", v2 + ",Version 2,a:b0,platform:Linux,",
                      plain + ",By CRC,a:b0,crc:beef,platform:Linux,",
                      upper + ",Version 3,a:b0,platform:Linux,"}));
    EXPECT_TRUE(index.Take(v2).empty());
    EXPECT_EQ(index.Take(Guid(8)).size(), 1u);
}

// Fifty thousand devices' mappings: one device gets its own line, not a list SDL would search
// fifty thousand times; a quit signal ends the reading early.
TEST(ControllerMappingIndex, ABigFileCostsOnePass)
{
    std::string text;
    for (unsigned d = 0; d < 50000; ++d)
        text += Guid(d) + ",Pad,a:b0,leftx:a0,platform:Linux,\n";
    TControllerMappingIndex index(text, "Linux");
    EXPECT_EQ(index.Count(), 50000u);
    EXPECT_EQ(index.Take(Guid(31234)), TLines{Guid(31234) + ",Pad,a:b0,leftx:a0,platform:Linux,"});

    int asked = 0;
    TControllerMappingIndex stopped(text, "Linux", [&] { return ++asked == 3; });
    EXPECT_EQ(asked, 3);
    EXPECT_LT(stopped.Count(), 50000u);
    EXPECT_GT(stopped.Count(), 0u);
}
