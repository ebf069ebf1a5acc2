// The trace and recording files of a flight: made before the flight, refused when both names
// lead to one file, written in whole rows at least every FlushInterval ms, and a refused write
// told once with the file's name and the system's reason.
#include "FilesTest.h"
#include "files/FlightFiles.h"
#include "flights/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

TEST_F(FlightFiles, TwoNamesOfOneFileAreRefusedAndLeaveItAsItWas)
{
    Put("old.txt", "kept\n");
    fs::create_hard_link(Path("old.txt"), Path("hard.txt"));
    struct Case {
        std::string Trace, Record;
        bool Existed;
    };
    for (const Case& c : {Case{Path("new.txt"), dir_.string() + "/./new.txt", false},
                          Case{Path("new.txt"), Path("sub/../new.txt"), false},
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
    Put("flight.input", "1-10 39\n");
    fs::create_hard_link(Path("flight.input"), Path("hard.input"));
    const std::string played = Path("flight.input");
    ExpectSameFileRefused(played, {{"", dir_.string() + "/./flight.input", "--record"},
                                   {Path("hard.input"), "", "--trace"},
                                   {Path("new.csv"), Path("hard.input"), "--record"}});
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

TEST_F(FlightFiles, AStartThatFailsMakesNoFileAndChangesNone)
{
    Put("old.csv", "kept\n");
    Put("old.input", "1-10 39\n");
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
