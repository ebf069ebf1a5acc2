#include "game/FlightFiles.h"

#include "game/Trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

// Opens without emptying, so that nothing is lost when the two names turn out to be one file;
// `created` tells whether the file is new.
int OpenForWriting(const std::string& path, bool& created)
{
    int fd;
    do
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        do
            fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw EFlightFilesError(CannotWrite(path, errno), false);
    return fd;
}
} // namespace

TFlightFiles::TFlightFiles(const std::string& tracePath, const std::string& recordPath,
                           std::ostream& complaints, const std::string& playedPath)
    : complaints_(complaints)
{
    trace_.Path = tracePath;
    record_.Path = recordPath;
    bool created[2] = {false, false};
    TFile* files[2] = {&trace_, &record_};
    struct stat seen[2] = {};
    for (int i = 0; i < 2; ++i) {
        TFile& file = *files[i];
        if (file.Path.empty())
            continue;
        file.Fd = OpenForWriting(file.Path, created[i]);
        fstat(file.Fd, &seen[i]);
        file.Regular = S_ISREG(seen[i].st_mode);
    }
    // The same file under two spellings (./, .., a link): both would write over each other.
    if (Tracing() && Recording() && seen[0].st_dev == seen[1].st_dev &&
        seen[0].st_ino == seen[1].st_ino) {
        if (created[0])
            unlink(trace_.Path.c_str());
        throw EFlightFilesError("--trace and --record name the same file: " + record_.Path, true);
    }
    // The flight played was read already, but emptying it would lose the player's recording.
    struct stat played = {};
    if (!playedPath.empty() && stat(playedPath.c_str(), &played) == 0)
        for (int i = 0; i < 2; ++i)
            if (files[i]->Fd >= 0 && seen[i].st_dev == played.st_dev &&
                seen[i].st_ino == played.st_ino) {
                for (int k = 0; k < 2; ++k)
                    if (created[k])
                        unlink(files[k]->Path.c_str());
                throw EFlightFilesError(std::string("the flight to play and ") +
                                            (i == 0 ? "--trace" : "--record") +
                                            " name the same file: " + files[i]->Path,
                                        true);
            }
    for (TFile* file : files)
        if (file->Fd >= 0 && file->Regular && ftruncate(file->Fd, 0) != 0)
            throw EFlightFilesError(CannotWrite(file->Path, errno), false);
    if (Tracing()) {
        trace_.Kept = TraceHeader() + '\n';
        Write(trace_);
    }
}

TFlightFiles::TFile::~TFile()
{
    if (Fd >= 0)
        close(Fd);
}

void TFlightFiles::Add(std::string_view traceRow, const TInputScript::TTickInput& input,
                       std::uint32_t now)
{
    if (Tracing() && !trace_.Failed) {
        trace_.Kept += traceRow;
        trace_.Kept += '\n';
    }
    if (Recording() && !record_.Failed)
        recordWriter_.Add(input);
    // Unsigned difference: the clock's wrap-around does no harm.
    if (!flushedOnce_ || now - lastFlush_ >= FlushInterval) {
        flushedOnce_ = true;
        lastFlush_ = now;
        Flush();
    }
}

void TFlightFiles::Flush()
{
    if (Recording() && !record_.Failed) {
        // Every write tells how far the flight came, idle ticks included: a game killed outright
        // leaves a recording that plays as long as its trace.
        recordWriter_.Finish();
        record_.Kept += recordText_.str();
        recordText_.str({});
    }
    for (TFile* file : {&trace_, &record_})
        if (file->Fd >= 0)
            Write(*file);
}

bool TFlightFiles::Finish()
{
    Flush();
    return !trace_.Failed && !record_.Failed;
}

void TFlightFiles::Write(TFile& file)
{
    if (file.Failed) {
        file.Kept.clear();
        return;
    }
    std::size_t done = 0;
    while (done < file.Kept.size()) {
        const ssize_t n = write(file.Fd, file.Kept.data() + done, file.Kept.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : ENOSPC;
        file.Failed = true;
        // A row cut by the full disk goes again: the file ends with the last whole one.
        if (file.Regular) {
            [[maybe_unused]] const int ignored = ftruncate(file.Fd, file.Written);
        }
        complaints_ << "volantis: " << CannotWrite(file.Path, error) << '\n' << std::flush;
        file.Kept.clear();
        return;
    }
    file.Written += static_cast<std::int64_t>(done);
    file.Kept.clear();
}
