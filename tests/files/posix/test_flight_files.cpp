// The flight files where POSIX is needed: symbolic links, a device that refuses every byte, pipes
// whose reader is gone, FIFOs waited for and a quit signal in the middle of a write.
#include "../FilesTest.h"
#include "FifoWatch.h"
#include "files/FlightFiles.h"
#include "flights/Trace.h"
#include "platform/sdl/QuitSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// A link and its target are one file, and a link to the flight played is the flight played.
TEST_F(FlightFiles, ALinkAndItsTargetAreOneFile)
{
    Put("old.txt", "kept\n");
    fs::create_symlink(Path("old.txt"), Path("link.txt"));
    try {
        TFlightFiles files(Path("old.txt"), Path("link.txt"), std::cerr);
        ADD_FAILURE() << "a file and a link to it accepted";
    } catch (const EFlightFilesError& e) {
        EXPECT_TRUE(e.UsageError);
        EXPECT_EQ(std::string(e.what()),
                  "--trace and --record name the same file: " + Path("link.txt"));
    }
    EXPECT_EQ(Read(Path("old.txt")), "kept\n");

    Put("flight.input", "1-10 39\n");
    fs::create_symlink(Path("flight.input"), Path("link.input"));
    ExpectSameFileRefused(Path("flight.input"),
                          {{Path("new.csv"), Path("sub/../link.input"), "--record"},
                           {Path("link.input"), Path("new.input"), "--trace"}});
}

TEST_F(FlightFiles, ARefusedWriteIsToldOnceAndTheOtherFileGoesOn)
{
    for (bool traceFull : {true, false}) {
        std::ostringstream complaints;
        const std::string good = Path("good");
        TFlightFiles files(traceFull ? "/dev/full" : good, traceFull ? good : "/dev/full",
                           complaints);
        for (std::uint32_t t = 0; t < 10; ++t)
            files.Add("row", Key(39 + static_cast<int>(t % 2)), t * TFlightFiles::FlushInterval);
        EXPECT_FALSE(files.Finish());
        EXPECT_EQ(complaints.str(),
                  "volantis: cannot write /dev/full: " + std::string(std::strerror(ENOSPC)) + "\n");
        const std::string written = Read(good);
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), traceFull ? 10 : 11) << written;
    }
}

TEST_F(FlightFiles, ADanglingLinkIsFollowedAsAShellFollowsIt)
{
    fs::create_symlink(Path("target.csv"), Path("link.csv"));
    {
        TFlightFiles files(Path("link.csv"), "", std::cerr);
        EXPECT_TRUE(files.Finish());
    }
    EXPECT_TRUE(fs::is_symlink(Path("link.csv")));
    EXPECT_EQ(Read(Path("target.csv")), TraceHeader() + "\n");
    // Made through the link for a start that failed: the file made goes, the link stays.
    fs::remove(Path("target.csv"));
    {
        TFlightFiles files(Path("link.csv"), "", std::cerr);
        files.Discard();
    }
    EXPECT_FALSE(fs::exists(Path("target.csv")));
    EXPECT_TRUE(fs::is_symlink(Path("link.csv")));
    // A link into a folder that is not there is told as what it is.
    fs::create_symlink(Path("none/t.csv"), Path("lost.csv"));
    try {
        TFlightFiles files(Path("lost.csv"), "", std::cerr);
        ADD_FAILURE() << "a link into nowhere accepted";
    } catch (const EFlightFilesError& e) {
        EXPECT_FALSE(e.UsageError);
        EXPECT_EQ(std::string(e.what()), "cannot write " + Path("lost.csv") +
                                             ": it is a dangling link to " + Path("none/t.csv") +
                                             " (" + std::strerror(ENOENT) + ")");
    }
}

TEST_F(FlightFiles, AReaderGoneIsARefusedWrite)
{
    // As in the game: a pipe nobody reads fails the write instead of ending the process.
    InstallQuitSignals();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The way /dev/stdout names the pipe the game's output goes to.
    const std::string piped = "/proc/self/fd/" + std::to_string(ends[1]);
    std::ostringstream complaints;
    TFlightFiles files(piped, Path("r.input"), complaints);
    close(ends[1]);
    close(ends[0]); // the reader goes, as head -c does
    for (std::uint32_t t = 0; t < 10; ++t)
        files.Add("row", Key(39), t * TFlightFiles::FlushInterval);
    EXPECT_FALSE(files.Finish());
    EXPECT_EQ(complaints.str(),
              "volantis: cannot write " + piped + ": " + std::strerror(EPIPE) + "\n");
    EXPECT_EQ(TInputScript::Parse(Read(Path("r.input"))).LastTick(), 10);
}

TEST_F(FlightFiles, AFifoWaitsForItsReaderUntilAQuit)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // Nobody reads: the quit request ends the wait, and the trace made meanwhile goes.
    std::ostringstream complaints;
    int asked = 0;
    TFifoWatch watch(Path("fifo"));
    try {
        TFlightFiles files(Path("t.csv"), Path("fifo"), complaints, {},
                           [&] { return ++asked > 3; });
        ADD_FAILURE() << "a FIFO without a reader opened";
    } catch (const EFlightFilesError& e) {
        EXPECT_FALSE(e.UsageError);
        EXPECT_EQ(std::string(e.what()), "cannot write " + Path("fifo") +
                                             ": ended while waiting for a program to read it");
    }
    EXPECT_FALSE(watch.Waited()) << "the open waited for a reader";
    EXPECT_EQ(complaints.str(), "volantis: waiting for a program to read " + Path("fifo") + "\n");
    EXPECT_FALSE(fs::exists(Path("t.csv")));

    // A reader that comes later gets every row.
    std::string got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        got = Read(Path("fifo"));
    });
    {
        TFlightFiles files(Path("fifo"), "", complaints, {}, [] { return false; });
        files.Add("1,a", {}, 0);
        EXPECT_TRUE(files.Finish());
    }
    reader.join();
    EXPECT_EQ(got, TraceHeader() + "\n1,a\n");
}

TEST_F(FlightFiles, ASlowReaderHoldsTheWritesUpUntilAQuit)
{
    // SIGINT only raises the quit flag, and interrupts a write the reader holds up.
    InstallQuitSignals();
    TakeQuitRequest();
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // More than a pipe holds: the writes wait for the reader.
    const std::string row(255, 'r');
    const int rows = 4000;
    const auto readAll = [](int fd) {
        std::string got;
        char chunk[65536];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;)
            if (n > 0)
                got.append(chunk, static_cast<std::size_t>(n));
            else if (errno != EINTR && errno != EAGAIN)
                break;
        return got;
    };

    // A reader that comes late, and then takes everything: nothing is refused.
    std::string got;
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        got = readAll(fd);
        close(fd);
    });
    {
        std::ostringstream complaints;
        TFlightFiles files(fifo, "", complaints, {}, [] { return QuitRequested(); });
        for (int i = 0; i < rows; ++i)
            files.Add(row, {}, 0);
        EXPECT_TRUE(files.Finish());
        EXPECT_EQ(complaints.str().find("cannot write"), std::string::npos) << complaints.str();
    }
    reader.join();
    EXPECT_EQ(got.size(), TraceHeader().size() + 1 + rows * (row.size() + 1));

    // After a quit a reader that is slow but reads on still gets everything: only one that
    // makes no room for a while is given up.
    got.clear();
    std::thread slow([&] {
        const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char chunk[4096];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
            if (n > 0)
                got.append(chunk, static_cast<std::size_t>(n));
            else if (errno != EINTR)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        close(fd);
    });
    {
        std::ostringstream complaints;
        bool quit = false;
        TFlightFiles files(fifo, "", complaints, {}, [&] { return quit; });
        quit = true;
        for (int i = 0; i < rows / 10; ++i)
            files.Add(row, {}, 0);
        EXPECT_TRUE(files.Finish()) << complaints.str();
    }
    slow.join();
    EXPECT_EQ(got.size(), TraceHeader().size() + 1 + rows / 10 * (row.size() + 1));

    // A reader that takes nothing: one quit signal gives the write up, told as a refused one,
    // though it came once a part of the rows went through (a write cut short, not failed).
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    std::ostringstream complaints;
    TFlightFiles files(fifo, "", complaints, {}, [] { return QuitRequested(); });
    for (int i = 0; i < rows; ++i)
        files.Add(row, {}, 0);
    std::atomic<bool> finished = false;
    const pthread_t game = pthread_self();
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pthread_kill(game, SIGINT);
        const auto start = std::chrono::steady_clock::now();
        while (!finished && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Still writing: the quit was not heard. Let the write end so that the test fails.
        char chunk[65536];
        while (!finished)
            if (read(readEnd, chunk, sizeof chunk) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const bool written = files.Finish();
    finished = true;
    signaller.join();
    close(readEnd);
    TakeQuitRequest();
    EXPECT_FALSE(written);
    EXPECT_EQ(complaints.str(),
              "volantis: cannot write " + fifo + ": " + std::strerror(EINTR) + "\n");
}
