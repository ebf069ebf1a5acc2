// Where screenshots go and their names: the pictures folder as xdg-user-dir, the home folder or
// the current folder says; one name per second and "-N" after it; no file is ever overwritten,
// nor one left cut short.
#include "FilesTest.h"
#include "files/FileAccess.h"
#include "files/ScreenshotFile.h"
#include "files/ScreenshotWriter.h"
#include "run/ScreenshotName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::tm Time(int year, int month, int day, int hour, int minute, int second)
{
    return ScreenshotFolderTest::Time(year, month, day, hour, minute, second);
}
} // namespace

TEST(ScreenshotFile, TheFolderForPictures)
{
    struct Case {
        const char* Xdg;
        const char* Home;
        const char* Expected;
    };
    const Case cases[] = {
        {"/home/ann/Bilder", "/home/ann", "/home/ann/Bilder/Volantis"},
        {"/home/ann", "/home/ann", "/home/ann/Pictures/Volantis"},  // no pictures folder set
        {"/home/ann/", "/home/ann", "/home/ann/Pictures/Volantis"}, // the same, spelt otherwise
        {"", "/home/ann", "/home/ann/Pictures/Volantis"},           // xdg-user-dir missing
        {"", "/home/ann/", "/home/ann/Pictures/Volantis"},
        {"/srv/pics/", "/home/ann", "/srv/pics/Volantis"},
        {"Bilder", "/home/ann", "/home/ann/Pictures/Volantis"}, // not an answer
        {"/srv/pics", "", "/srv/pics/Volantis"},
        {"", "", "./Volantis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Xdg) + " | " + c.Home);
        EXPECT_EQ(ScreenshotFolder(c.Xdg, c.Home), c.Expected);
    }
}

// The file xdg-user-dir reads, read as its shell reads it.
TEST(ScreenshotFile, ThePicturesFolderFromUserDirs)
{
    struct Case {
        std::string Text, Expected;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann/Bilder"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\n"
         "  XDG_PICTURES_DIR=\"$HOME/My Pictures\"\r\nXDG_MUSIC_DIR=\"$HOME/Music\"\r\n",
         "/home/ann/My Pictures"},
        {"XDG_PICTURES_DIR=\"/srv/pics\"\nXDG_PICTURES_DIR=\"/srv/later\"", "/srv/later"},
        {"XDG_PICTURES_DIR=/srv/bare # a comment\n", "/srv/bare"},
        {"XDG_PICTURES_DIR=\"$HOME/a \\\"quoted\\\" \\$HOME\"\n", "/home/ann/a \"quoted\" $HOME"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"}, // no pictures folder: the home
        {"XDG_PICTURES_DIR=\"$HOMES/x\"\n", ""},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""}, // not absolute
        {"#XDG_PICTURES_DIR=\"/srv/pics\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PicturesFolderFromUserDirs(c.Text, "/home/ann"), c.Expected) << c.Text;
}

TEST(ScreenshotFile, NamesCarryTheLocalTimeAndACountAfterTheFirst)
{
    const std::tm t = Time(2026, 3, 7, 9, 5, 2);
    EXPECT_EQ(ScreenshotName(t, 0), "volantis-20260307-090502.png");
    EXPECT_EQ(ScreenshotName(t, 1), "volantis-20260307-090502-1.png");
    EXPECT_EQ(ScreenshotName(t, 12), "volantis-20260307-090502-12.png");
    EXPECT_EQ(ScreenshotName(Time(1999, 12, 31, 23, 59, 59), 0), "volantis-19991231-235959.png");
}

TEST_F(ScreenshotFolderTest, ScreenshotsOfOneSecondGetNamesOfTheirOwnAndNothingIsOverwritten)
{
    const std::tm t = Time(2026, 12, 15, 17, 30, 0);
    const std::string folder = Path("Pictures/Volantis");
    const std::vector<std::uint8_t> first{1, 2, 3}, second{4, 5}, third{6};

    EXPECT_EQ(SaveScreenshotFile(folder, t, first), folder + "/volantis-20261215-173000.png");
    EXPECT_EQ(SaveScreenshotFile(folder, t, second), folder + "/volantis-20261215-173000-1.png");
    // A file of someone else's under the next name stays as it was.
    Put("Pictures/Volantis/volantis-20261215-173000-2.png", "keep");
    EXPECT_EQ(SaveScreenshotFile(folder, t, third), folder + "/volantis-20261215-173000-3.png");

    EXPECT_EQ(Contents(folder + "/volantis-20261215-173000.png"), "\x01\x02\x03");
    EXPECT_EQ(Contents(folder + "/volantis-20261215-173000-1.png"), "\x04\x05");
    EXPECT_EQ(Contents(folder + "/volantis-20261215-173000-2.png"), "keep");
    EXPECT_EQ(Contents(folder + "/volantis-20261215-173000-3.png"), "\x06");
}

TEST_F(ScreenshotFolderTest, AFolderThatCannotBeMadeIsToldWithItsNameAndLeavesNoFile)
{
    Put("plain", "a file, not a folder");
    const std::string folder = Path("plain/Volantis");
    try {
        SaveScreenshotFile(folder, Time(2026, 1, 1, 0, 0, 0), std::vector<std::uint8_t>{1});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot write a screenshot"), std::string::npos);
    }
    EXPECT_EQ(Get("plain"), "a file, not a folder");
}

// The game's thread only copies the frame: the encoding and the file are the writer's thread's,
// later, from its own copy; every shot taken is written before the writer goes, and one that
// cannot be written is told.
TEST_F(ScreenshotFolderTest, ShotsAreWrittenOffTheGameThreadAndAllBeforeTheWriterGoes)
{
    // 3 x 2 pixels, 32-bit, rows 16 bytes apart.
    std::vector<std::uint8_t> memory(32, 0xEE);
    TPixelView frame;
    frame.Bits = memory.data();
    frame.Pitch = 16;
    frame.Width = 3;
    frame.Height = 2;
    const std::uint32_t pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                    0x00102030, 0x00405060, 0x00708090};
    for (int i = 0; i < 6; ++i)
        std::memcpy(frame.Row(i / 3) + 4 * (i % 3), &pixels[i], 4);
    const std::string rgb("\xFF\0\0\0\xFF\0\0\0\xFF\x10\x20\x30\x40\x50\x60\x70\x80\x90", 18);

    std::promise<void> gate;
    const std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> encoded = 0;
    std::atomic<bool> onGameThread = false;
    const auto gameThread = std::this_thread::get_id();
    const auto encode = [&](int w, int h, std::span<const std::uint8_t> bytes) {
        open.wait_for(std::chrono::seconds(30));
        onGameThread = onGameThread || std::this_thread::get_id() == gameThread;
        ++encoded;
        // The fake file: width, height, the triples.
        std::vector<std::uint8_t> file(bytes.size() + 2);
        file[0] = static_cast<std::uint8_t>(w);
        file[1] = static_cast<std::uint8_t>(h);
        std::copy(bytes.begin(), bytes.end(), file.begin() + 2);
        return file;
    };
    std::ostringstream out, errors, refusedOut, refused;
    const std::string folder = Path("Volantis");
    Put("plain", "a file, not a folder");
    {
        TScreenshotWriter writer(folder, encode, out, errors);
        TScreenshotWriter refusing(Path("plain/Volantis"), encode, refusedOut, refused);
        const std::tm t = Time(2026, 3, 7, 9, 5, 2);
        writer.Take(frame, t);
        writer.Take(frame, t);
        refusing.Take(frame, t);
        EXPECT_EQ(encoded, 0) << "encoded before Take returned";
        std::fill(memory.begin(), memory.end(), 0); // the next frame drawn over it
        gate.set_value();
    }
    EXPECT_EQ(encoded, 3);
    EXPECT_FALSE(onGameThread);
    EXPECT_EQ(out.str(), folder + "/" + "volantis-20260307-090502.png" + "\n" + folder + "/" +
                             "volantis-20260307-090502-1.png" + "\n");
    EXPECT_EQ(errors.str(), "");
    for (const char* name : {"volantis-20260307-090502.png", "volantis-20260307-090502-1.png"})
        EXPECT_EQ(Contents(folder + "/" + name), std::string("\x03\x02", 2) + rgb) << name;
    EXPECT_EQ(refusedOut.str(), "");
    EXPECT_EQ(refused.str().rfind(
                  "volantis: cannot write a screenshot in " + Path("plain/Volantis") + ": ", 0),
              0u)
        << refused.str();
}

// While MaxWaiting shots wait for a slow disk, one more is skipped and told, so that neither the
// memory nor the wait at the end grows with the presses of F12; Finish writes those waiting.
TEST_F(ScreenshotFolderTest, ShotsBeyondThoseWaitingAreSkippedAndTold)
{
    std::vector<std::uint8_t> memory(4 * 2 * 2, 0x40);
    const TPixelView frame{memory.data(), 8, 2, 2, TPixelFormat::Rgb888(), 0};
    std::promise<void> gate;
    const std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> encoded = 0;
    const auto encode = [&](int, int, std::span<const std::uint8_t> bytes) {
        open.wait_for(std::chrono::seconds(30));
        // A slow disk: Finish has to wait for each.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++encoded;
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    std::ostringstream out, errors;
    const std::string folder = Path("Volantis");
    TScreenshotWriter writer(folder, encode, out, errors);
    const std::tm t = Time(2026, 3, 7, 9, 5, 2);
    const std::size_t extra = 3;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < TScreenshotWriter::MaxWaiting + extra; ++i)
        taken += writer.Take(frame, t) ? 1 : 0;
    EXPECT_EQ(taken, TScreenshotWriter::MaxWaiting);
    std::string skipped;
    for (std::size_t i = 0; i < extra; ++i)
        skipped +=
            "volantis: screenshot skipped: " + std::to_string(TScreenshotWriter::MaxWaiting) +
            " shots are still being written\n";
    EXPECT_EQ(errors.str(), skipped);

    gate.set_value();
    writer.Finish();
    // Every shot taken is written by then, and none is taken after.
    EXPECT_EQ(encoded, static_cast<int>(TScreenshotWriter::MaxWaiting));
    const std::string written = out.str();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'),
              static_cast<long>(TScreenshotWriter::MaxWaiting));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              static_cast<long>(TScreenshotWriter::MaxWaiting));
    EXPECT_FALSE(writer.Take(frame, t));
    EXPECT_EQ(errors.str(), skipped + "volantis: screenshot skipped: the game is ending\n");
    // Room again once they are written.
    std::ostringstream nextOut, nextErrors;
    TScreenshotWriter next(folder, encode, nextOut, nextErrors);
    for (std::size_t i = 0; i < TScreenshotWriter::MaxWaiting; ++i)
        EXPECT_TRUE(next.Take(frame, t)) << i;
    bool again = false;
    for (int i = 0; i < 1000 && !again; ++i) {
        again = next.Take(frame, t);
        if (!again)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(again) << "no room after the shots were written";
}
