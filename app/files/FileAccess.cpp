#include "app/files/FileAccess.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/random.h>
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

int RenameWithoutReplacing(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    // A file system that cannot rename so (NFS): a new link is as exclusive.
    if (link(from, to) != 0)
        return -1;
    unlink(from);
    return 0;
}

constexpr std::string_view TemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TemporaryLength = 6;

// path.XXXXXX, made exclusively and locked for as long as it is open: the lock tells another
// writer that its maker is alive.
int MakeTemporary(const std::string& path, mode_t mode, std::string& made)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[TemporaryLength] = {};
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            for (std::size_t i = 0; i < TemporaryLength; ++i)
                random[i] = static_cast<unsigned char>(
                    std::chrono::steady_clock::now().time_since_epoch().count() >> (i * 5));
        made = path + '.';
        for (const unsigned char r : random)
            made += TemporaryLetters[r % TemporaryLetters.size()];
        const int fd = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool IsTemporaryOf(std::string_view name, std::string_view base)
{
    if (name.size() != base.size() + 1 + TemporaryLength || !name.starts_with(base) ||
        name[base.size()] != '.')
        return false;
    name.remove_prefix(base.size() + 1);
    return name.find_first_not_of(TemporaryLetters) == std::string_view::npos;
}

struct TCloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

// What earlier writers of path left when they were killed before their rename. Only regular
// files of the user's, untouched for a while and locked by no writer that is still alive.
void RemoveLeftovers(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folderPath =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::unique_ptr<DIR, TCloseFolder> folder(opendir(folderPath.c_str()));
    if (!folder)
        return;
    const int at = dirfd(folder.get());
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(folder.get())) {
        if (!IsTemporaryOf(entry->d_name, base))
            continue;
        const TFileDescriptor file(
            openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {
        }, still{};
        if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid() || now - info.st_mtime < LeftoverSeconds ||
            flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the very file looked at, not one made under its name meanwhile.
        if (fstatat(at, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 &&
            still.st_ino == info.st_ino && still.st_dev == info.st_dev)
            unlinkat(at, entry->d_name, 0);
    }
}
} // namespace

bool TFileDescriptor::Close()
{
    // Forgotten before the close, so the destructor cannot close the number again after the system
    // has given it to another file.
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
    // A blocking write comes back short only when a signal cut it; one that does not block
    // whenever the pipe was nearly full, which is no reason to ask.
    const int flags = fcntl(fd, F_GETFL);
    const bool blocking = flags < 0 || (flags & O_NONBLOCK) == 0;
    while (!bytes.empty()) {
        const ssize_t n =
            write ? write(fd, bytes.data(), bytes.size()) : ::write(fd, bytes.data(), bytes.size());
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
            pollfd room{fd, POLLOUT, 0};
            const int ready = poll(&room, 1, giveUp ? WaitStepMs : -1);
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
    // Non-blocking, so that a pipe put in the file's place cannot stall the start.
    const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    const int fd = file.Get();
    if (fd < 0) {
        read.Result = errno == ENOENT ? TFileRead::TResult::Missing : TFileRead::TResult::Failed;
        read.Error = Reason(errno);
        return read;
    }
    struct stat info {};
    // Asked of the open descriptor rather than the path, so the checks and the read concern the
    // same file even if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0)
        read.Error = Reason(errno);
    else if (S_ISDIR(info.st_mode))
        read.Error = "it is a directory";
    else if (!S_ISREG(info.st_mode))
        read.Error = "it is not a regular file";
    else if (static_cast<std::size_t>(info.st_size) > maxBytes)
        read.Error = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (read.Error.empty()) {
        // The size found above fixes how much is read: bytes appended meanwhile are left out, and
        // maxBytes holds.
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
    return {::write, ::fsync, ::close, ::rename, RenameWithoutReplacing};
}

TAtomicFile::TAtomicFile(std::string path, TFileSteps steps, mode_t mode)
    : steps_(std::move(steps)), path_(std::move(path))
{
    const auto slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path_.substr(0, slash), error_))
        return;
    RemoveLeftovers(path_);
    fd_ = MakeTemporary(path_, mode, temp_);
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

bool TAtomicFile::Close()
{
    if (fd_ < 0 || !written_)
        return Fail(error_.empty() ? "nothing written" : error_);
    if (steps_.Close(std::exchange(fd_, -1)) != 0)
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
