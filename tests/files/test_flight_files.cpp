// The trace and recording files of a flight: made before the flight, refused when both names
// lead to one file, written in whole rows at least every FlushInterval ms, and a refused write
// told once with the file's name and the system's reason.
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

namespace {
class FlightFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("volantis-flight-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TInputScript::TTickInput Key(int code)
{
    TInputScript::TTickInput input;
    input.Keys[static_cast<std::size_t>(code)] = true;
    return input;
}
} // namespace

TEST_F(FlightFiles, TwoNamesOfOneFileAreRefusedAndLeaveItAsItWas)
{
    std::ofstream(Path("old.txt")) << "kept\n";
    fs::create_symlink(Path("old.txt"), Path("link.txt"));
    fs::create_hard_link(Path("old.txt"), Path("hard.txt"));
    struct Case {
        std::string Trace, Record;
        bool Existed;
    };
    for (const Case& c : {Case{Path("new.txt"), dir_.string() + "/./new.txt", false},
                          Case{Path("new.txt"), Path("sub/../new.txt"), false},
                          Case{Path("old.txt"), Path("link.txt"), true},
                          Case{Path("hard.txt"), Path("old.txt"), true}}) {
        std::ostringstream complaints;
        try {
            TFlightFiles files(c.Trace, c.Record, complaints);
            ADD_FAILURE() << c.Trace << " and " << c.Record << " accepted";
        } catch (const EFlightFilesError& e) {
            EXPECT_TRUE(e.UsageError) << c.Record;
            EXPECT_EQ(std::string(e.what()),
                      "--trace and --record name the same file: " + c.Record);
        }
        EXPECT_EQ(fs::exists(c.Trace), c.Existed) << c.Trace;
        if (c.Existed) {
            EXPECT_EQ(Read(Path("old.txt")), "kept\n") << c.Trace;
        }
    }
    // Two different files are fine, and are emptied once the flight begins.
    TFlightFiles files(Path("old.txt"), Path("other.txt"), std::cerr);
    EXPECT_EQ(Read(Path("old.txt")), "kept\n");
    EXPECT_TRUE(files.Finish());
    EXPECT_EQ(Read(Path("old.txt")), TraceHeader() + "\n");
}

TEST_F(FlightFiles, TheFlightPlayedIsNeverWrittenOver)
{
    std::ofstream(Path("flight.input")) << "1-10 39\n";
    fs::create_symlink(Path("flight.input"), Path("link.input"));
    fs::create_hard_link(Path("flight.input"), Path("hard.input"));
    struct Case {
        std::string Trace, Record, Named;
    };
    const std::string played = Path("flight.input");
    for (const Case& c : {Case{"", dir_.string() + "/./flight.input", "--record"},
                          Case{Path("new.csv"), Path("sub/../link.input"), "--record"},
                          Case{Path("hard.input"), "", "--trace"},
                          Case{Path("link.input"), Path("new.input"), "--trace"}}) {
        try {
            TFlightFiles files(c.Trace, c.Record, std::cerr, played);
            ADD_FAILURE() << c.Trace << " and " << c.Record << " accepted";
        } catch (const EFlightFilesError& e) {
            EXPECT_TRUE(e.UsageError);
            EXPECT_EQ(std::string(e.what()),
                      "the flight to play and " + c.Named +
                          " name the same file: " + (c.Named == "--trace" ? c.Trace : c.Record));
        }
        EXPECT_EQ(Read(played), "1-10 39\n") << c.Trace << " " << c.Record;
        // Nothing made for a refused flight.
        EXPECT_FALSE(fs::exists(Path("new.csv")));
        EXPECT_FALSE(fs::exists(Path("new.input")));
    }
    // Other files beside a played flight are made as always.
    TFlightFiles files(Path("new.csv"), Path("new.input"), std::cerr, played);
    EXPECT_TRUE(files.Tracing() && files.Recording());
    EXPECT_EQ(Read(played), "1-10 39\n");
}

TEST_F(FlightFiles, AFileThatCannotBeMadeIsNamedWithTheReason)
{
    for (const std::string& path : {Path("none/a.csv"), Path("sub")}) {
        for (bool trace : {true, false}) {
            try {
                TFlightFiles files(trace ? path : "", trace ? "" : path, std::cerr);
                ADD_FAILURE() << path << " accepted";
            } catch (const EFlightFilesError& e) {
                EXPECT_FALSE(e.UsageError);
                const int error = path == Path("sub") ? EISDIR : ENOENT;
                EXPECT_EQ(std::string(e.what()),
                          "cannot write " + path + ": " + std::strerror(error));
            }
        }
    }
}

TEST_F(FlightFiles, WholeRowsReachTheFilesAtLeastEveryFlushInterval)
{
    // Ticks from just after the clock started, and across its wrap-around.
    for (const std::uint32_t start : {10u, 4'294'967'000u}) {
        SCOPED_TRACE(start);
        fs::remove(Path("t.csv"));
        std::ostringstream complaints;
        TFlightFiles files(Path("t.csv"), Path("r.input"), complaints);
        const std::string header = TraceHeader() + "\n";
        EXPECT_EQ(Read(Path("t.csv")), "") << "written before the flight began";
        files.Add("1,a", Key(39), start);
        EXPECT_EQ(Read(Path("t.csv")), header + "1,a\n") << "the first tick at once";
        EXPECT_EQ(Read(Path("r.input")), "1-1 39\n");
        files.Add("2,b", Key(39), start + 1);
        files.Add("3,c", Key(39), start + TFlightFiles::FlushInterval - 1);
        EXPECT_EQ(Read(Path("t.csv")), header + "1,a\n") << "kept until the interval is over";
        files.Add("4,d", Key(39), start + TFlightFiles::FlushInterval);
        EXPECT_EQ(Read(Path("t.csv")), header + "1,a\n2,b\n3,c\n4,d\n");
        // The key still held is written as far as it went and goes on as a new span.
        EXPECT_EQ(Read(Path("r.input")), "1-1 39\n2-4 39\n");
        files.Add("5,e", Key(32), start + TFlightFiles::FlushInterval + 5);
        files.Flush();
        files.Flush();
        EXPECT_EQ(Read(Path("r.input")), "1-1 39\n2-4 39\n5-5 32\n");
        files.Add("6,f", {}, start + TFlightFiles::FlushInterval + 10);
        EXPECT_TRUE(files.Finish());
        EXPECT_EQ(Read(Path("t.csv")), header + "1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n");
        // The end tells the idle last tick, so that the recording keeps the flight's length.
        EXPECT_EQ(Read(Path("r.input")), "1-1 39\n2-4 39\n5-5 32\n6-6 none\n");
        EXPECT_EQ(complaints.str(), "");
    }
}

TEST_F(FlightFiles, EveryWriteTellsHowFarTheFlightCame)
{
    // Idle, a key, idle again, 5 ms a tick: whenever the writing stops (kill -9 between two
    // writes), the recording names the last tick the trace has, and what came before reads back.
    const auto input = [](int tick) {
        return tick > 150 && tick <= 160 ? Key(39) : TInputScript::TTickInput{};
    };
    TFlightFiles files(Path("t.csv"), Path("r.input"), std::cerr);
    int writes = 0;
    std::size_t lastRows = 0;
    for (int tick = 1; tick <= 400; ++tick) {
        files.Add(std::to_string(tick), input(tick), static_cast<std::uint32_t>(tick) * 5);
        const std::string trace = Read(Path("t.csv"));
        const auto rows =
            static_cast<std::size_t>(std::count(trace.begin(), trace.end(), '\n')) - 1;
        if (rows == lastRows)
            continue;
        ++writes;
        lastRows = rows;
        const TInputScript script = TInputScript::Parse(Read(Path("r.input")));
        ASSERT_EQ(script.LastTick(), static_cast<std::int64_t>(rows)) << "tick " << tick;
        for (int t = 1; t <= tick; ++t)
            ASSERT_EQ(script.At(t).Keys, input(t).Keys) << "tick " << t;
    }
    EXPECT_GE(writes, 4);
    EXPECT_TRUE(files.Finish());
    EXPECT_EQ(TInputScript::Parse(Read(Path("r.input"))).LastTick(), 400);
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

TEST_F(FlightFiles, AStartThatFailsMakesNoFileAndChangesNone)
{
    std::ofstream(Path("old.csv")) << "kept\n";
    std::ofstream(Path("old.input")) << "1-10 39\n";
    for (const std::string& trace : {Path("new.csv"), Path("old.csv")}) {
        EXPECT_THROW(TFlightFiles(trace, Path("none/r.input"), std::cerr), EFlightFilesError);
        EXPECT_FALSE(fs::exists(Path("new.csv")));
        EXPECT_EQ(Read(Path("old.csv")), "kept\n");
    }
    // Opened, and then the window failed: Discard takes back what was made, and what was there
    // is as it was.
    struct Case {
        std::string Trace, Record;
    };
    for (const Case& c :
         {Case{Path("new.csv"), Path("new.input")}, Case{Path("old.csv"), Path("old.input")},
          Case{Path("new.csv"), Path("old.input")}}) {
        {
            TFlightFiles files(c.Trace, c.Record, std::cerr);
            // As the display lost before the first tick does it.
            files.Flush();
            files.Discard();
        }
        EXPECT_FALSE(fs::exists(Path("new.csv"))) << c.Trace;
        EXPECT_FALSE(fs::exists(Path("new.input"))) << c.Record;
        EXPECT_EQ(Read(Path("old.csv")), "kept\n") << c.Trace;
        EXPECT_EQ(Read(Path("old.input")), "1-10 39\n") << c.Record;
    }
    // The flight begun: the files that were there are the flight's.
    TFlightFiles files(Path("old.csv"), Path("old.input"), std::cerr);
    files.Add("1,a", Key(32), 0);
    EXPECT_TRUE(files.Finish());
    EXPECT_EQ(Read(Path("old.csv")), TraceHeader() + "\n1,a\n");
    EXPECT_EQ(Read(Path("old.input")), "1-1 32\n");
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
