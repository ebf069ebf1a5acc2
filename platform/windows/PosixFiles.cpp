// rand_s, Windows' own random numbers, is declared only when asked for.
#define _CRT_RAND_S
#include "platform/windows/PosixFiles.h"
#include "platform/windows/WideText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

int VolantisOpen(const wchar_t* path, int flags, int mode);

int VolantisOpen(const char* path, int flags, int mode)
{
    // The wide string is a temporary that lives until the call has returned, so its pointer stays
    // good for the whole open.
    return VolantisOpen(WideFromUtf8(path).c_str(), flags, mode);
}

int VolantisOpen(const wchar_t* path, int flags, int mode)
{
    int fd = -1;
    // O_BINARY keeps the C library from turning \n into \r\n, and _SH_DENYNO lets others open the
    // file meanwhile. Of mode only the owner's write bit counts: 0600 makes a writable file, 0400
    // a read-only one.
    const errno_t error = _wsopen_s(&fd, path, flags | O_BINARY, _SH_DENYNO,
                                    mode & 0200 ? _S_IREAD | _S_IWRITE : _S_IREAD);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return fd;
}

int VolantisStat(const char* path, struct stat* info)
{
    // The 64-bit form reports sizes past 2 GB; the size is then cast to whatever type st_size has
    // here.
    struct _stat64 wide {};
    if (_wstat64(WideFromUtf8(path).c_str(), &wide) != 0)
        return -1;
    *info = {};
    // Only these four fields are carried over. The rest stay zero, so st_uid equals what
    // VolantisGeteuid returns.
    info->st_mode = wide.st_mode;
    info->st_size = static_cast<decltype(info->st_size)>(wide.st_size);
    info->st_dev = wide.st_dev;
    info->st_ino = wide.st_ino;
    return 0;
}

int VolantisMkdir(const char* path, int)
{
    return _wmkdir(WideFromUtf8(path).c_str());
}

int VolantisUnlink(const char* path)
{
    return _wunlink(WideFromUtf8(path).c_str());
}

int VolantisUnlink(const wchar_t* path)
{
    return _wunlink(path);
}

int VolantisRename(const char* from, const char* to)
{
    // Replaces the target whole, as rename does on Linux; msvcrt's rename refuses an existing one.
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // MoveFileExW reports through GetLastError, while callers of a POSIX rename look at errno, so
    // the code is translated here.
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    default:
        errno = EIO;
    }
    return -1;
}

int VolantisFsync(int fd)
{
    return _commit(fd);
}

// Writes the chosen name over the pattern's last six characters, so the caller finds the file's
// name in its own buffer, which must be writable.
int VolantisMkostemp(char* pattern, int)
{
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // sizeof Letters counts the closing null, 37 in all, so the remainder is taken by 36 and a
    // null never lands in the name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i)
            pattern[i] = Letters[random() % (sizeof Letters - 1)];
        // O_EXCL makes the open fail on a name that exists, and only that failure draws new
        // letters. After 100 taken names the result is -1, with errno still EEXIST from the last
        // open.
        const int fd = VolantisOpen(pattern, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

char* VolantisRealpath(const char* path, char*)
{
    // Given no buffer, _wfullpath allocates one, which is freed below once converted. The result
    // is a second malloc block that the caller must free; the second parameter is not used.
    wchar_t* full = _wfullpath(nullptr, WideFromUtf8(path).c_str(), 0);
    if (!full)
        return nullptr;
    const std::string narrow = Utf8FromWide(full);
    std::free(full);
    char* copy = static_cast<char*>(std::malloc(narrow.size() + 1));
    if (copy)
        std::memcpy(copy, narrow.c_str(), narrow.size() + 1);
    return copy;
}

int VolantisPoll(pollfd* fds, unsigned count, int ms)
{
    // With nothing to watch this is a plain sleep; an ms of -1 becomes INFINITE, as poll's endless
    // wait.
    if (count == 0) {
        Sleep(static_cast<DWORD>(ms));
        return 0;
    }
    // Here ms plays no part: after 10 ms each entry is reported ready for whatever it asked. The
    // pause keeps a caller that loops on poll from spinning.
    Sleep(10);
    for (unsigned i = 0; i < count; ++i)
        fds[i].revents = fds[i].events;
    return static_cast<int>(count);
}

ssize_t VolantisPwrite(int fd, const void* bytes, std::size_t size, off_t offset)
{
    // pwrite leaves the file's position where it was.
    const __int64 was = _lseeki64(fd, 0, SEEK_CUR);
    if (was < 0 || _lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    const int n = _write(fd, bytes, static_cast<unsigned>(size));
    // The seek that restores the position may set errno itself, so the write's own error is kept
    // across it.
    const int error = errno;
    _lseeki64(fd, was, SEEK_SET);
    errno = error;
    return n;
}

ssize_t VolantisGetrandom(void* bytes, std::size_t size, unsigned)
{
    auto* out = static_cast<unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        unsigned int value = 0;
        if (rand_s(&value) != 0) {
            errno = EIO;
            return -1;
        }
        // Each rand_s call gives a whole unsigned int, of which the lowest byte is used. The
        // buffer is filled completely or the call fails, so there is no short count.
        out[i] = static_cast<unsigned char>(value);
    }
    return static_cast<ssize_t>(size);
}

int VolantisRenameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags)
{
    if (fromAt != AT_FDCWD || toAt != AT_FDCWD || (flags & ~RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    if (!(flags & RENAME_NOREPLACE))
        return VolantisRename(from, to);
    // Without MOVEFILE_REPLACE_EXISTING the move itself refuses an existing target, so no separate
    // check is needed that another process could slip past.
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS      ? EEXIST
            : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
                                                                             : EACCES;
    return -1;
}

int VolantisLink(const char* from, const char* to)
{
    // CreateHardLinkW takes the new name first, the reverse of link's order.
    if (CreateHardLinkW(WideFromUtf8(to).c_str(), WideFromUtf8(from).c_str(), nullptr))
        return 0;
    errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
    return -1;
}

int VolantisFlock(int fd, int operation)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // The zeroed offset and the largest length cover the whole file. Unlocking must name the same
    // range as locking, or UnlockFileEx fails.
    OVERLAPPED whole{};
    if (operation & LOCK_UN)
        return UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole) ? 0 : (errno = EINVAL, -1);
    // LOCK_SH needs no flag, since LockFileEx shares unless told otherwise. LOCK_EX | LOCK_NB, 2 |
    // 4 = 6, sets both flags and so fails at once when another holds the lock.
    DWORD how = operation & LOCK_EX ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (operation & LOCK_NB)
        how |= LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(handle, how, 0, MAXDWORD, MAXDWORD, &whole))
        return 0;
    errno = EWOULDBLOCK;
    return -1;
}

int VolantisOpenat(int, const char*, int, int)
{
    errno = ENOSYS;
    return -1;
}

int VolantisFstatat(int, const char*, struct stat*, int)
{
    errno = ENOSYS;
    return -1;
}

int VolantisUnlinkat(int, const char*, int)
{
    errno = ENOSYS;
    return -1;
}
