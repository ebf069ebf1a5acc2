#include "platform/windows/WideText.h"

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
    return VolantisOpen(WideFromUtf8(path).c_str(), flags, mode);
}

int VolantisOpen(const wchar_t* path, int flags, int mode)
{
    int fd = -1;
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
    struct _stat64 wide {};
    if (_wstat64(WideFromUtf8(path).c_str(), &wide) != 0)
        return -1;
    *info = {};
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

int VolantisMkostemp(char* pattern, int)
{
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i)
            pattern[i] = Letters[random() % (sizeof Letters - 1)];
        const int fd = VolantisOpen(pattern, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

char* VolantisRealpath(const char* path, char*)
{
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

int VolantisPoll(void*, unsigned, int ms)
{
    Sleep(static_cast<DWORD>(ms));
    return 0;
}
