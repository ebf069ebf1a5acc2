// The files a headless run writes: kept and written in pieces, the first refused write told once
// as "cannot write PATH: reason" and nothing written after it, a picture cut short removed.
#include "FilesTest.h"
#include "files/OutputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// A WriteSome stand-in that takes `room` bytes in all, then answers as `full` says.
struct TSeam {
    std::size_t Room = 0;
    std::ptrdiff_t Full = -1; // -1 with Error, or what a write past the room returns
    int Error = ENOSPC;
    int Calls = 0;
    TWriteCall Call()
    {
        return [this](TFileHandle file, const void* bytes, std::size_t size) -> std::ptrdiff_t {
            ++Calls;
            const std::size_t n = std::min(size, Room);
            if (n == 0) {
                errno = Error;
                return Full;
            }
            Room -= n;
            return WriteSome(file, bytes, n);
        };
    }
};
} // namespace

TEST_F(OutputFile, TheFirstRefusedWriteIsToldOnceAndNothingFollowsIt)
{
    const struct {
        const char* Name;
        std::size_t Room;
        std::ptrdiff_t Full;
        int Error;
        std::string Told;
        int Taken; // the rows added before the refused write: a piece is 66 rows
    } cases[] = {
        {"a full disk", 100, -1, ENOSPC, "No space left on device", 65},
        {"a write that takes nothing", 100, 0, 0, "No space left on device", 65},
        {"a reader gone", 0, -1, EPIPE, "Broken pipe", 65},
        {"an input/output error in the second piece", 70000, -1, EIO, "Input/output error", 131},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSeam seam{c.Room, c.Full, c.Error};
        TOutputFile file(Path("t.csv"), seam.Call());
        const std::string row(1000, 'r');
        int refused = 0;
        for (int i = 0; i < 200; ++i)
            refused += file.Add(row) ? 0 : 1;
        const int callsAtTheEnd = seam.Calls;
        EXPECT_FALSE(file.Close());
        EXPECT_EQ(file.Error(), "cannot write " + Path("t.csv") + ": " + c.Told);
        // Every Add from the refused one on says so, and nothing more is tried.
        EXPECT_EQ(refused, 200 - c.Taken);
        EXPECT_EQ(seam.Calls, callsAtTheEnd);
        EXPECT_EQ(Read(Path("t.csv")).size(), c.Room) << "what went through stays";
    }
}

TEST_F(OutputFile, RowsAreWrittenInPiecesAndAllAtTheClose)
{
    TSeam seam{1u << 30};
    TOutputFile file(Path("t.csv"), seam.Call());
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(file.Add("tick," + std::to_string(i) + "\n"));
    EXPECT_EQ(seam.Calls, 0) << "a row is not a write";
    EXPECT_TRUE(file.Add(std::string(TOutputFile::PieceBytes, 'x')));
    EXPECT_EQ(seam.Calls, 1);
    EXPECT_TRUE(file.Add("last\n"));
    EXPECT_TRUE(file.Rewrite(0, "TICK"));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close()) << "asked again";
    const std::string text = Read(Path("t.csv"));
    EXPECT_TRUE(text.starts_with("TICK,0\ntick,1\n")) << text.substr(0, 20);
    EXPECT_NE(text.find("tick,99\nxxxx"), std::string::npos) << "the rows before the piece";
    EXPECT_TRUE(text.ends_with("xlast\n"));
    EXPECT_EQ(text.size(), 10 * 7 + 90 * 8 + TOutputFile::PieceBytes + 5);
}

TEST_F(OutputFile, WhatCannotBeMadeIsToldAndACutPictureIsRemoved)
{
    try {
        TOutputFile file(Path("none/f.png"));
        ADD_FAILURE() << "made";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot write " + Path("none/f.png") + ": No such file or directory");
    }
    TSeam seam{10};
    TOutputFile picture(Path("f.png"), seam.Call());
    EXPECT_FALSE(picture.Add(std::string(TOutputFile::PieceBytes, 'p')));
    picture.Remove();
    EXPECT_FALSE(fs::exists(Path("f.png")));
}
