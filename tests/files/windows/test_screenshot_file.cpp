// Screenshots in a pictures folder named in any script: the folder and the file reach Windows
// through the wide calls, so the picture lands under the very name Windows shows.
#include "../FilesTest.h"
#include "WideFile.h"
#include "files/ScreenshotFile.h"
#include "files/ScreenshotWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST_F(ScreenshotFolderTest, AShotLandsInAPicturesFolderOfAnyScript)
{
    // Изображения/写真 🛩/Volantis
    const std::string folder =
        Path("\xd0\x98\xd0\xb7\xd0\xbe\xd0\xb1\xd1\x80\xd0\xb0\xd0\xb6\xd0\xb5\xd0\xbd\xd0\xb8\xd1"
             "\x8f/\xe5\x86\x99\xe7\x9c\x9f \xf0\x9f\x9b\xa9/Volantis");
    const std::string path =
        SaveScreenshotFile(folder, Time(2026, 3, 7, 9, 5, 2), std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(path, folder + "/volantis-20260307-090502.png");
    EXPECT_EQ(ReadWide(Wide(path)), "\x01\x02\x03");

    // As F12 takes one: the writer's thread names the file it wrote.
    std::vector<std::uint8_t> pixels(4, 0x40);
    const TPixelView frame{pixels.data(), 4, 1, 1, TPixelFormat::Rgb888(), 0};
    std::ostringstream out, errors;
    {
        TScreenshotWriter writer(
            folder,
            [](int, int, std::span<const std::uint8_t> rgb) {
                return std::vector<std::uint8_t>(rgb.begin(), rgb.end());
            },
            out, errors);
        EXPECT_TRUE(writer.Take(frame, Time(2026, 3, 7, 9, 5, 2)));
    }
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(out.str(), folder + "/volantis-20260307-090502-1.png\n");
    EXPECT_EQ(ReadWide(Wide(folder + "/volantis-20260307-090502-1.png")), "\x40\x40\x40");
}
