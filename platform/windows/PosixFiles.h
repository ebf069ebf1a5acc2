#pragma once

// The POSIX file calls app/files makes, for Windows: paths in UTF-8 through the wide calls,
// binary mode always, a rename that replaces the target (msvcrt's refuses), fsync as _commit, a
// temporary file made exclusively. Windows has no FIFOs, non-blocking opens, terminals to adopt
// or close-on-exec to ask for (its handles are not inherited unless asked): those flags are
// nothing. Included before every source of app/files in the Windows build only.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <poll.h>

#include <cstddef>
#include <cstdio>

#include <dirent.h>

#define O_CLOEXEC 0
#define O_NOFOLLOW 0
#define POLLOUT 0x0004
#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define RENAME_NOREPLACE 1
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
#define O_NONBLOCK 0
#define O_NOCTTY 0
#define F_GETFL 3
#define F_SETFL 4
#define S_ISLNK(mode) 0

int VolantisOpen(const char* path, int flags, int mode = 0);
int VolantisOpen(const wchar_t* path, int flags, int mode = 0);
int VolantisStat(const char* path, struct stat* info);
int VolantisMkdir(const char* path, int mode);
int VolantisUnlink(const char* path);
int VolantisUnlink(const wchar_t* path);
int VolantisRename(const char* from, const char* to);
int VolantisFsync(int fd);
int VolantisMkostemp(char* pattern, int flags);
char* VolantisRealpath(const char* path, char* resolved);
// Only sleeps: no descriptor here becomes readable later (reads do not return EAGAIN on Windows).
int VolantisPoll(struct pollfd* fds, unsigned count, int ms);
ssize_t VolantisPwrite(int fd, const void* bytes, std::size_t size, off_t offset);
ssize_t VolantisGetrandom(void* bytes, std::size_t size, unsigned flags);
// Only between paths (AT_FDCWD); RENAME_NOREPLACE refuses an existing target (EEXIST).
int VolantisRenameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags);
int VolantisLink(const char* from, const char* to);
// A lock on the whole file, as LockFileEx takes it: Windows' locks keep other processes out.
int VolantisFlock(int fd, int operation);
// No descriptors of folders on Windows: what opens a name inside one says ENOSYS, and app/files
// then leaves the leftover temporary files of killed writers where they are.
inline int VolantisDirfd(DIR*)
{
    return -1;
}
int VolantisOpenat(int at, const char* name, int flags, int mode = 0);
int VolantisFstatat(int at, const char* name, struct stat* info, int flags);
int VolantisUnlinkat(int at, const char* name, int flags);
inline short VolantisGeteuid() // the type of st_uid here
{
    return 0;
}
inline int VolantisFcntl(int, int, int = 0)
{
    return 0;
}
// No symbolic links are followed here (S_ISLNK is never true).
inline int VolantisReadlink(const char*, char*, std::size_t)
{
    return -1;
}

#define open VolantisOpen
#define stat(path, info) VolantisStat(path, info)
#define lstat(path, info) VolantisStat(path, info)
#define mkdir VolantisMkdir
#define unlink VolantisUnlink
#define rename VolantisRename
#define fsync VolantisFsync
#define mkostemp VolantisMkostemp
#define realpath VolantisRealpath
#define poll VolantisPoll
#define pwrite VolantisPwrite
#define getrandom VolantisGetrandom
#define renameat2 VolantisRenameat2
#define link VolantisLink
#define flock VolantisFlock
#define dirfd VolantisDirfd
#define openat VolantisOpenat
#define fstatat VolantisFstatat
#define unlinkat VolantisUnlinkat
#define geteuid VolantisGeteuid
#define fcntl VolantisFcntl
#define readlink VolantisReadlink
