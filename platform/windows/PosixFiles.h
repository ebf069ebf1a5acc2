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

#include <cstddef>
#include <cstdio>

#define O_CLOEXEC 0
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
int VolantisPoll(void*, unsigned, int ms);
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
#define fcntl VolantisFcntl
#define readlink VolantisReadlink
