#include "files/FileAccess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

namespace {
constexpr int WaitStepMs = 100;

std::string Reason(int error)
{
    return std::strerror(error);
}

// mkdir -p, each new folder private to the user.
bool MakeFolderPath(const std::string& folder, std::string& error)
{
    if (std::string failed; MakeFolders(folder, failed) != 0) {
        error = "cannot make the folder " + failed + ": " + Reason(errno);
        return false;
    }
    TFileStatus status;
    if (!StatusOfPath(folder, true, status) || status.Kind != TFileStatus::TKind::Folder) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

constexpr std::string_view TemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TemporaryLength = 6;

// Six letters no other writer is likely to pick: the system's random numbers where it has them.
std::string TemporarySuffix()
{
    unsigned char random[TemporaryLength] = {};
    try {
        std::random_device source;
        for (unsigned char& r : random)
            r = static_cast<unsigned char>(source());
    } catch (const std::exception&) {
        for (std::size_t i = 0; i < TemporaryLength; ++i)
            random[i] = static_cast<unsigned char>(
                std::chrono::steady_clock::now().time_since_epoch().count() >> (i * 5));
    }
    std::string suffix;
    for (const unsigned char r : random)
        suffix += TemporaryLetters[r % TemporaryLetters.size()];
    return suffix;
}

// path.XXXXXX, made exclusively and locked for as long as it is open: the lock tells another
// writer that its maker is alive.
TFileHandle MakeTemporary(const std::string& path, unsigned mode, std::string& made)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = path + '.' + TemporarySuffix();
        const TFileHandle file = MakeNewFile(made, mode);
        if (file != NoFileHandle) {
            LockWholeFile(file, true);
            return file;
        }
        if (errno != EEXIST)
            return NoFileHandle;
    }
    return NoFileHandle;
}

bool IsTemporaryOf(std::string_view name, std::string_view base)
{
    if (name.size() != base.size() + 1 + TemporaryLength || !name.starts_with(base) ||
        name[base.size()] != '.')
        return false;
    name.remove_prefix(base.size() + 1);
    return name.find_first_not_of(TemporaryLetters) == std::string_view::npos;
}

// What earlier writers of path left when they were killed before their rename. Only regular
// files of the user's, untouched for a while and locked by no writer that is still alive.
void RemoveLeftovers(const std::string& path)
{
    const auto slash = LastFolderSeparator(path);
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const std::string& name : FolderNames(folder))
        if (IsTemporaryOf(name, base))
            RemoveIdleFile(folder, name, LeftoverSeconds);
}
} // namespace

int WriteAll(TFileHandle file, std::string_view bytes, const std::function<bool()>& giveUp,
             const TWriteCall& write)
{
    const auto givingUp = [&] { return giveUp && giveUp(); };
    // A blocking write comes back short only when a signal cut it; one that does not block
    // whenever the pipe was nearly full, which is no reason to ask.
    const bool blocking = !WritesNeverWait(file);
    while (!bytes.empty()) {
        const std::ptrdiff_t n = write ? write(file, bytes.data(), bytes.size())
                                       : WriteSome(file, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            if (blocking && !bytes.empty() && givingUp())
                return EINTR;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (givingUp())
                return EINTR;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Full: wait for room. A reader that makes none for WaitStepMs, or a signal in the
            // wait, asks giveUp; one that came just before the wait is heard at its end.
            const int ready = WaitToWrite(file, giveUp ? WaitStepMs : -1);
            if (ready < 0 && errno != EINTR)
                return errno;
            if (ready <= 0 && givingUp())
                return EINTR;
            continue;
        }
        return n < 0 ? errno : ENOSPC;
    }
    return 0;
}

TFileRead ReadWholeFile(const std::string& path, std::size_t maxBytes)
{
    TFileRead read;
    // Without waiting, so that a pipe put in the file's place cannot stall the start.
    const TOpenFile file(OpenToRead(path));
    if (!file.IsOpen()) {
        read.Result = errno == ENOENT ? TFileRead::TResult::Missing : TFileRead::TResult::Failed;
        read.Error = Reason(errno);
        return read;
    }
    TFileStatus status;
    if (!StatusOfFile(file.Get(), status))
        read.Error = Reason(errno);
    else if (status.Kind == TFileStatus::TKind::Folder)
        read.Error = "it is a directory";
    else if (status.Kind != TFileStatus::TKind::Regular)
        read.Error = "it is not a regular file";
    else if (status.Size > maxBytes)
        read.Error = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (read.Error.empty()) {
        read.Bytes.resize(static_cast<std::size_t>(status.Size));
        std::size_t have = 0;
        while (have < read.Bytes.size()) {
            const std::ptrdiff_t n =
                ReadSome(file.Get(), read.Bytes.data() + have, read.Bytes.size() - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                read.Error = Reason(errno);
                break;
            }
            if (n == 0)
                break; // shrunk while read: what was there
            have += static_cast<std::size_t>(n);
        }
        read.Bytes.resize(have);
    }
    if (read.Error.empty())
        read.Result = TFileRead::TResult::Ok;
    else
        read.Bytes.clear();
    return read;
}

TFileSteps TFileSteps::System()
{
    return {WriteSome, SyncFile, CloseFile,
            [](const char* from, const char* to) { return RenameFile(from, to); },
            [](const char* from, const char* to) { return RenameToNewFile(from, to); }};
}

TAtomicFile::TAtomicFile(std::string path, TFileSteps steps, unsigned mode)
    : steps_(std::move(steps)), path_(std::move(path))
{
    const auto slash = LastFolderSeparator(path_);
    if (slash != std::string::npos && slash > 0 && !MakeFolderPath(path_.substr(0, slash), error_))
        return;
    RemoveLeftovers(path_);
    file_ = MakeTemporary(path_, mode, temp_);
    if (file_ == NoFileHandle) {
        error_ = Reason(errno);
        temp_.clear();
    }
}

TAtomicFile::~TAtomicFile()
{
    if (file_ != NoFileHandle)
        CloseFile(file_);
    if (!committed_ && !temp_.empty())
        RemoveFile(temp_);
}

bool TAtomicFile::Fail(std::string what)
{
    error_ = std::move(what);
    return false;
}

bool TAtomicFile::Write(std::string_view bytes)
{
    if (file_ == NoFileHandle)
        return false;
    if (const int error = WriteAll(file_, bytes, {}, steps_.Write))
        return Fail(Reason(error));
    // On the disk before it may take path's place: a crash after the rename must not leave an
    // empty file under the old name.
    if (steps_.Sync(file_) != 0)
        return Fail(Reason(errno));
    written_ = true;
    return true;
}

bool TAtomicFile::Close()
{
    if (file_ == NoFileHandle || !written_)
        return Fail(error_.empty() ? "nothing written" : error_);
    if (steps_.Close(std::exchange(file_, NoFileHandle)) != 0)
        return Fail(Reason(errno));
    return true;
}

bool TAtomicFile::Commit()
{
    if (!Close())
        return false;
    if (steps_.Rename(temp_.c_str(), path_.c_str()) != 0)
        return Fail(Reason(errno));
    committed_ = true;
    return true;
}

std::string TAtomicFile::CommitNew(const std::function<std::string(int)>& name, int count)
{
    if (!Close())
        return {};
    for (int i = 0; i < count; ++i) {
        const std::string taken = name(i);
        if (steps_.RenameNew(temp_.c_str(), taken.c_str()) == 0) {
            committed_ = true;
            return taken;
        }
        if (errno != EEXIST) {
            Fail(Reason(errno));
            return {};
        }
    }
    Fail(Reason(EEXIST));
    return {};
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error)
{
    TAtomicFile file(path);
    if (file.Write(bytes) && file.Commit())
        return true;
    error = file.Error();
    return false;
}
