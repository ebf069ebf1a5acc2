#pragma once

#include "files/FileAccess.h"
#include "flights/InputRecording.h"
#include "flights/InputScript.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

// A file that cannot be made, or two names for one file; UsageError marks the latter, a mistake
// on the command line rather than in the file system.
class EFlightFilesError : public std::runtime_error {
public:
    EFlightFilesError(const std::string& message, bool usageError)
        : std::runtime_error(message), UsageError(usageError)
    {
    }
    bool UsageError;
};

// The files a flight is written down in: the trace (a TraceRow per tick) and the input recording
// (the spans TInputRecordWriter makes). Rows are kept in memory and written whole, at the latest
// FlushInterval ms after the last write, so a program killed outright loses at most that stretch
// and never leaves a cut row. The first write a file refuses (a full disk) is told once on
// `complaints`, naming the file and the system's reason; that file then stays as it was, ending
// with its last whole row, and the flight goes on.
class TFlightFiles {
public:
    static constexpr std::uint32_t FlushInterval = 500;

    // Opens the files named, making those missing; an empty name is no file, a dangling link is
    // followed. A file that was there is emptied only when the flight begins (the first Add, or
    // Finish), so that a start that fails after this leaves it as it was.
    // A FIFO without a reader is waited for (told once on `complaints`) until one comes or
    // quitRequested says so. Throws EFlightFilesError, and leaves no file it made, when one
    // cannot be opened for writing, the wait is ended, both names lead to the same file, or one
    // leads to the flight being played (playedPath, when there is one), which is left as it was.
    // quitRequested also gives up a write a reader holds up.
    TFlightFiles(const std::string& tracePath, const std::string& recordPath,
                 std::ostream& complaints, const std::string& playedPath = {},
                 std::function<bool()> quitRequested = {});
    TFlightFiles(const TFlightFiles&) = delete;
    TFlightFiles& operator=(const TFlightFiles&) = delete;

    bool Tracing() const { return trace_.Fd.IsOpen(); }
    bool Recording() const { return record_.Fd.IsOpen(); }

    // True once the first Add or Finish has emptied the files and written the trace's header.
    bool Begun() const { return begun_; }

    // The next tick's trace row (ignored without a trace) and input (ignored without a
    // recording), at clock time `now` in ms. The first begins the flight.
    void Add(std::string_view traceRow, const TInputScript::TTickInput& input, std::uint32_t now);
    // The same in two halves, for a watched flight whose recording is known only once the
    // viewer flies on or stops: a tick's trace row alone, and ticks of input without rows.
    void AddRow(std::string_view traceRow, std::uint32_t now);
    void AddInput(const TInputScript::TTickInput& input, std::int64_t ticks);
    // Writes every whole row kept, the recording's spans still open included (they go on as
    // new spans), and the idle ticks at its end as `A-B none`: the recording always names the
    // last tick written. Nothing before the flight began.
    void Flush();
    // Begins the flight if no tick did, and flushes; true when every write so far succeeded.
    bool Finish();
    // For a start that failed: closes the files and removes those made, leaving no trace of the
    // flight that never was; the files that were there are as they were.
    void Discard();

private:
    // Owns its file, so that one opened before a refusal in the constructor is closed.
    struct TFile {
        std::string Path;
        std::string Made; // the file made, to remove on Discard: the link's target for a link
        TOpenFile Fd;
        bool Regular = false;
        bool Failed = false;
        std::int64_t Written = 0;
        std::string Kept;
    };
    void Make(const std::string& tracePath, const std::string& recordPath,
              const std::string& playedPath);
    void Open(TFile& file);
    void Begin();
    void Write(TFile& file);

    std::ostream& complaints_;
    std::function<bool()> quitRequested_;
    TFile trace_, record_;
    std::ostringstream recordText_;
    TInputRecordWriter recordWriter_{recordText_};
    bool begun_ = false;
    bool flushedOnce_ = false;
    std::uint32_t lastFlush_ = 0;
};
