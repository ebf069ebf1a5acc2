#include "files/FlightFiles.h"

#include "flights/Trace.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

// The waiting for a FIFO's reader: a pause short enough to feel at once when one comes.
constexpr std::chrono::milliseconds ReaderPoll{20};
} // namespace

// Opens without emptying, so that nothing is lost when the two names turn out to be one file.
// Never blocks: a FIFO without a reader is opened once one comes, and a quit request ends the
// wait.
void TFlightFiles::Open(TFile& file)
{
    const std::string& path = file.Path;
    TFileHandle fd = OpenToWrite(path, {.Create = true, .OnlyNew = true, .NoWait = true});
    if (fd != NoFileHandle)
        file.Made = file.Path;
    if (fd == NoFileHandle && errno == EEXIST)
        fd = OpenToWrite(path, {.NoWait = true});
    TFileStatus status;
    if (const int error = errno; fd == NoFileHandle && error == ENOENT &&
                                 StatusOfPath(path, false, status) &&
                                 status.Kind == TFileStatus::TKind::Link) {
        // A dangling link: the file is made where it points, as a shell's > makes it.
        fd = OpenToWrite(path, {.Create = true, .NoWait = true});
        if (fd == NoFileHandle) {
            const int refused = errno;
            throw EFlightFilesError("cannot write " + file.Path + ": it is a dangling link to " +
                                        LinkTarget(path) + " (" + std::strerror(refused) + ")",
                                    false);
        }
        if (std::string real = ResolvedPath(path); !real.empty())
            file.Made = std::move(real);
    } else {
        errno = error;
    }
    if (fd == NoFileHandle && errno == ENXIO) {
        complaints_ << "volantis: waiting for a program to read " << file.Path << '\n'
                    << std::flush;
        while (fd == NoFileHandle && errno == ENXIO) {
            if (quitRequested_ && quitRequested_())
                throw EFlightFilesError("cannot write " + file.Path +
                                            ": ended while waiting for a program to read it",
                                        false);
            std::this_thread::sleep_for(ReaderPoll);
            fd = OpenToWrite(path, {.NoWait = true});
        }
    }
    if (fd == NoFileHandle)
        throw EFlightFilesError(CannotWrite(file.Path, errno), false);
    // Left non-blocking: a write waits for a slow reader in WriteAll, which hears a quit request
    // however the signal falls, where a blocking write would go on waiting.
    file.Fd = TOpenFile(fd);
}

void TFlightFiles::Discard()
{
    for (TFile* file : {&trace_, &record_}) {
        file->Fd.Reset();
        if (!file->Made.empty())
            RemoveFile(file->Made);
        file->Made.clear();
    }
}

TFlightFiles::TFlightFiles(const std::string& tracePath, const std::string& recordPath,
                           std::ostream& complaints, const std::string& playedPath,
                           std::function<bool()> quitRequested)
    : complaints_(complaints), quitRequested_(std::move(quitRequested))
{
    try {
        Make(tracePath, recordPath, playedPath);
    } catch (...) {
        // A start that fails makes no file.
        Discard();
        throw;
    }
}

void TFlightFiles::Make(const std::string& tracePath, const std::string& recordPath,
                        const std::string& playedPath)
{
    trace_.Path = tracePath;
    record_.Path = recordPath;
    TFile* files[2] = {&trace_, &record_};
    TFileStatus seen[2] = {};
    for (int i = 0; i < 2; ++i) {
        TFile& file = *files[i];
        if (file.Path.empty())
            continue;
        Open(file);
        StatusOfFile(file.Fd.Get(), seen[i]);
        file.Regular = seen[i].Kind == TFileStatus::TKind::Regular;
    }
    // The same file under two spellings (./, .., a link): both would write over each other.
    if (Tracing() && Recording() && SameFile(seen[0], seen[1]))
        throw EFlightFilesError("--trace and --record name the same file: " + record_.Path, true);
    // The flight played was read already, but emptying it would lose the player's recording.
    TFileStatus played;
    if (!playedPath.empty() && StatusOfPath(playedPath, true, played))
        for (int i = 0; i < 2; ++i)
            if (files[i]->Fd.IsOpen() && SameFile(seen[i], played))
                throw EFlightFilesError(std::string("the flight to play and ") +
                                            (i == 0 ? "--trace" : "--record") +
                                            " name the same file: " + files[i]->Path,
                                        true);
    // Nothing is emptied or written yet: a start that fails after this leaves every file as it
    // was (Begin).
    if (Tracing())
        trace_.Kept = TraceHeader() + '\n';
}

void TFlightFiles::Begin()
{
    if (begun_)
        return;
    begun_ = true;
    for (TFile* file : {&trace_, &record_})
        if (file->Fd.IsOpen() && file->Regular && TruncateFile(file->Fd.Get(), 0) != 0) {
            file->Failed = true;
            complaints_ << "volantis: " << CannotWrite(file->Path, errno) << '\n' << std::flush;
        }
    if (Tracing())
        Write(trace_);
}

void TFlightFiles::Add(std::string_view traceRow, const TInputScript::TTickInput& input,
                       std::uint32_t now)
{
    AddInput(input, 1);
    AddRow(traceRow, now);
}

void TFlightFiles::AddInput(const TInputScript::TTickInput& input, std::int64_t ticks)
{
    Begin();
    if (Recording() && !record_.Failed)
        recordWriter_.Add(input, ticks);
}

void TFlightFiles::AddRow(std::string_view traceRow, std::uint32_t now)
{
    Begin();
    if (Tracing() && !trace_.Failed) {
        trace_.Kept += traceRow;
        trace_.Kept += '\n';
    }
    // Unsigned difference: the clock's wrap-around does no harm.
    if (!flushedOnce_ || now - lastFlush_ >= FlushInterval) {
        flushedOnce_ = true;
        lastFlush_ = now;
        Flush();
    }
}

void TFlightFiles::Flush()
{
    if (!begun_)
        return;
    if (Recording() && !record_.Failed) {
        // Every write tells how far the flight came, idle ticks included: a game killed outright
        // leaves a recording that plays as long as its trace.
        recordWriter_.Finish();
        record_.Kept += recordText_.str();
        recordText_.str({});
    }
    for (TFile* file : {&trace_, &record_})
        if (file->Fd.IsOpen())
            Write(*file);
}

bool TFlightFiles::Finish()
{
    Begin();
    Flush();
    return !trace_.Failed && !record_.Failed;
}

void TFlightFiles::Write(TFile& file)
{
    if (file.Failed) {
        file.Kept.clear();
        return;
    }
    // A signal interrupts a write a reader holds up; a quit request gives it up.
    if (const int error = WriteAll(file.Fd.Get(), file.Kept, quitRequested_)) {
        file.Failed = true;
        // A row cut by the full disk goes again: the file ends with the last whole one.
        if (file.Regular) {
            TruncateFile(file.Fd.Get(), static_cast<std::uint64_t>(file.Written));
        }
        complaints_ << "volantis: " << CannotWrite(file.Path, error) << '\n' << std::flush;
        file.Kept.clear();
        return;
    }
    file.Written += static_cast<std::int64_t>(file.Kept.size());
    file.Kept.clear();
}
