#include "app/files/FileAccess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int WaitStepMs = 100;

std::string Reason(int error)
{
    return std::strerror(error);
}

// mkdir -p, each new folder private to the user.
bool MakeFolders(const std::string& folder, std::string& error)
{
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + part + ": " + Reason(errno);
            return false;
        }
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}
} // namespace

bool TFileDescriptor::Close()
{
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

void TFileDescriptor::Reset()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int WriteAll(int fd, std::string_view bytes, const std::function<bool()>& giveUp,
             const TWriteCall& write)
{
    const auto givingUp = [&] { return giveUp && giveUp(); };
    while (!bytes.empty()) {
        const ssize_t n =
            write ? write(fd, bytes.data(), bytes.size()) : ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            // A signal that comes once some bytes went through cuts the write short instead of
            // failing it.
            if (!bytes.empty() && givingUp())
                return EINTR;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (givingUp())
                return EINTR;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A file that does not block is full: wait for room, looking at giveUp at least every
            // WaitStepMs, so that a signal that came just before the wait is not missed.
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, giveUp ? WaitStepMs : -1) < 0 && errno != EINTR)
                return errno;
            if (givingUp())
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
    // Non-blocking, so that a pipe put in the file's place cannot stall the start.
    const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    const int fd = file.Get();
    if (fd < 0) {
        read.Result = errno == ENOENT ? TFileRead::TResult::Missing : TFileRead::TResult::Failed;
        read.Error = Reason(errno);
        return read;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0)
        read.Error = Reason(errno);
    else if (S_ISDIR(info.st_mode))
        read.Error = "it is a directory";
    else if (!S_ISREG(info.st_mode))
        read.Error = "it is not a regular file";
    else if (static_cast<std::size_t>(info.st_size) > maxBytes)
        read.Error = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (read.Error.empty()) {
        read.Bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t have = 0;
        while (have < read.Bytes.size()) {
            const ssize_t n = ::read(fd, read.Bytes.data() + have, read.Bytes.size() - have);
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
    return {::write, ::fsync, ::close, ::rename};
}

TAtomicFile::TAtomicFile(std::string path, TFileSteps steps)
    : steps_(std::move(steps)), path_(std::move(path))
{
    const auto slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path_.substr(0, slash), error_))
        return;
    temp_ = path_ + ".XXXXXX";
    fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = Reason(errno);
        temp_.clear();
    }
}

TAtomicFile::~TAtomicFile()
{
    if (fd_ >= 0)
        close(fd_);
    if (!committed_ && !temp_.empty())
        unlink(temp_.c_str());
}

bool TAtomicFile::Fail(std::string what)
{
    error_ = std::move(what);
    return false;
}

bool TAtomicFile::Write(std::string_view bytes)
{
    if (fd_ < 0)
        return false;
    if (const int error = WriteAll(fd_, bytes, {}, steps_.Write))
        return Fail(Reason(error));
    // On the disk before it may take path's place: a crash after the rename must not leave an
    // empty file under the old name.
    if (steps_.Sync(fd_) != 0)
        return Fail(Reason(errno));
    written_ = true;
    return true;
}

bool TAtomicFile::Commit()
{
    if (fd_ < 0 || !written_)
        return Fail(error_.empty() ? "nothing written" : error_);
    const int fd = fd_;
    fd_ = -1;
    if (steps_.Close(fd) != 0)
        return Fail(Reason(errno));
    if (steps_.Rename(temp_.c_str(), path_.c_str()) != 0)
        return Fail(Reason(errno));
    committed_ = true;
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error)
{
    TAtomicFile file(path);
    if (file.Write(bytes) && file.Commit())
        return true;
    error = file.Error();
    return false;
}
