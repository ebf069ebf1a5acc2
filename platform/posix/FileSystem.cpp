/*
 * Maps file operations onto POSIX calls. Handles pass through Fd on the way in and Handle on the
 * way out, so a failed open becomes NoFileHandle and a handle outside the descriptor range becomes
 * -1, which calls such as read and close refuse with EBADF. The thin wrappers return the system's
 * own result and leave errno for the caller; they do not retry, so short counts and EINTR come
 * through. The functions that return text or names answer a failure with an empty result.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {
int Fd(TFileHandle file)
{
    // The upper bound keeps a handle wider than int from being cut down to some other descriptor's
    // number.
    return file >= 0 && file <= INT_MAX ? static_cast<int>(file) : -1;
}

TFileHandle Handle(int fd)
{
    return fd >= 0 ? fd : NoFileHandle;
}

TFileStatus StatusFrom(const struct stat& info)
{
    TFileStatus status;
    // stat follows links, so Link comes up when StatusOfPath is told not to follow them.
    status.Kind = S_ISREG(info.st_mode)   ? TFileStatus::TKind::Regular
                  : S_ISDIR(info.st_mode) ? TFileStatus::TKind::Folder
                  : S_ISLNK(info.st_mode) ? TFileStatus::TKind::Link
                                          : TFileStatus::TKind::Other;
    status.Size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    status.Known = true;
    status.Device = static_cast<std::uint64_t>(info.st_dev);
    status.Number = static_cast<std::uint64_t>(info.st_ino);
    status.ModifiedSeconds = static_cast<std::int64_t>(info.st_mtime);
    status.Mine = info.st_uid == geteuid();
    return status;
}

struct TCloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};
} // namespace

int CloseFile(TFileHandle file)
{
    return ::close(Fd(file));
}

bool StatusOfPath(const std::string& path, bool followLinks, TFileStatus& status)
{
    struct stat info {};
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return false;
    status = StatusFrom(info);
    return true;
}

bool StatusOfFile(TFileHandle file, TFileStatus& status)
{
    struct stat info {};
    if (::fstat(Fd(file), &info) != 0)
        return false;
    status = StatusFrom(info);
    return true;
}

TFileHandle OpenToRead(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The non-blocking flag stays on, so a later read
    // from an empty pipe can fail with EAGAIN.
    return Handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

TFileHandle OpenToWrite(const std::string& path, const TWriteOpening& how)
{
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    // O_EXCL is defined only together with O_CREAT for ordinary files, so OnlyNew counts only when
    // Create is set.
    if (how.Create)
        flags |= O_CREAT | (how.OnlyNew ? O_EXCL : 0);
    if (how.Empty)
        flags |= O_TRUNC;
    // With this flag, opening a FIFO that has no reader fails with ENXIO instead of waiting for
    // one.
    if (how.NoWait)
        flags |= O_NONBLOCK;
    return Handle(::open(path.c_str(), flags, static_cast<mode_t>(how.Mode)));
}

TFileHandle MakeNewFile(const std::string& path, unsigned mode)
{
    // O_CREAT with O_EXCL fails with EEXIST when the name is taken, even by a dangling link, so
    // success means a file made by this very call.
    return Handle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         static_cast<mode_t>(mode)));
}

std::ptrdiff_t ReadSome(TFileHandle file, void* bytes, std::size_t size)
{
    return ::read(Fd(file), bytes, size);
}

std::ptrdiff_t WriteSome(TFileHandle file, const void* bytes, std::size_t size)
{
    return ::write(Fd(file), bytes, size);
}

std::ptrdiff_t WriteSomeAt(TFileHandle file, const void* bytes, std::size_t size,
                           std::uint64_t offset)
{
    // The handle's own file position does not move, unlike with WriteSome.
    return ::pwrite(Fd(file), bytes, size, static_cast<off_t>(offset));
}

bool WritesNeverWait(TFileHandle file)
{
    const int flags = ::fcntl(Fd(file), F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

int WaitToWrite(TFileHandle file, int ms)
{
    // poll skips a negative descriptor, so a handle that Fd turns into -1 waits out ms and gives
    // 0, the same as a timeout.
    pollfd room{Fd(file), POLLOUT, 0};
    return ::poll(&room, 1, ms);
}

int WaitToRead(TFileHandle file, int ms)
{
    pollfd wait{Fd(file), POLLIN, 0};
    return ::poll(&wait, 1, ms);
}

int SyncFile(TFileHandle file)
{
    return ::fsync(Fd(file));
}

int TruncateFile(TFileHandle file, std::uint64_t size)
{
    return ::ftruncate(Fd(file), static_cast<off_t>(size));
}

int LockWholeFile(TFileHandle file, bool wait)
{
    // The lock belongs to the open file, not to the process: a second open of the same path
    // conflicts even within one program. Without wait, a held lock gives -1 with EWOULDBLOCK.
    return ::flock(Fd(file), LOCK_EX | (wait ? 0 : LOCK_NB));
}

int RenameFile(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str());
}

int RenameToNewFile(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three errors mean the flag is not supported here. Others, such as EEXIST for a taken
    // name, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    // A file system that cannot rename so (NFS): a new link is as exclusive.
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    // The outcome of unlink does not count: the file already stands under its new name, at worst
    // under both.
    return 0;
}

int RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str());
}

int MakeFolders(const std::string& folder, std::string& failed)
{
    // Makes each parent before its child: "/a/b" gives "/a" at 2 and "/a/b" at 4. Starting at 1
    // keeps a leading slash from yielding an empty part, and EEXIST lets folders already there
    // pass.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            failed = part;
            return -1;
        }
    }
    return 0;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, TCloseFolder> listing(::opendir(folder.c_str()));
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

// Removes a file only if it is a regular one of this user's, unmodified for at least the given
// seconds and not locked through another open. The folder is held open so that looking, comparing
// and unlinking act in the same folder even if its path is renamed meanwhile.
bool RemoveIdleFile(const std::string& folder, const std::string& name, std::int64_t seconds)
{
    const TOpenFile at(
        Handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY)));
    if (!at.IsOpen())
        return false;
    const TOpenFile file(Handle(::openat(
        Fd(at.Get()), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)));
    struct stat info {
    }, still{};
    // The tests run left to right, so info is read only after fstat filled it, and the lock is
    // tried last. With seconds at 3600, a file changed 3599 seconds ago stays.
    if (!file.IsOpen() || ::fstat(Fd(file.Get()), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || std::time(nullptr) - info.st_mtime < seconds ||
        ::flock(Fd(file.Get()), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Still the very file looked at, not one made under its name meanwhile.
    return ::fstatat(Fd(at.Get()), name.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 &&
           still.st_ino == info.st_ino && still.st_dev == info.st_dev &&
           ::unlinkat(Fd(at.Get()), name.c_str(), 0) == 0;
}

std::string LinkTarget(const std::string& path)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    // readlink writes no terminating zero, so its count alone sets the length; a failure gives -1
    // and thus an empty string.
    target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return target;
}

std::string ResolvedPath(const std::string& path)
{
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    // It fails when a part of the path does not exist.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::size_t LastFolderSeparator(const std::string& path)
{
    return path.rfind('/');
}

bool IsAbsolutePath(const std::string& path)
{
    return path.starts_with('/');
}

TFileHandle StandardInput()
{
    return STDIN_FILENO;
}

TFileHandle StandardOutput()
{
    return STDOUT_FILENO;
}

TFileHandle StandardError()
{
    return STDERR_FILENO;
}

bool IsTerminal(TFileHandle file)
{
    return ::isatty(Fd(file)) == 1;
}
