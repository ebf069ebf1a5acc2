#include "platform/FileSystem.h"

#include "platform/windows/WideText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

// Handles, not the C runtime's descriptors: its rename refuses an existing target, its files
// open in text mode unless asked, and its locks are not Windows' own. No FIFOs, no symbolic links
// followed as such, no descriptors of folders: a name is opened, looked at and removed through
// one handle instead.
namespace {
HANDLE Native(TFileHandle file)
{
    return reinterpret_cast<HANDLE>(file);
}

TFileHandle Handle(HANDLE handle)
{
    // _get_osfhandle answers -2 for a stream with nowhere to go.
    const auto value = reinterpret_cast<TFileHandle>(handle);
    return value <= 0 ? NoFileHandle : value;
}

// errno for Windows' own error, so that a message reads the same as on Linux.
int ErrnoFor(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_PIPE_BUSY:
        return ENXIO; // a named pipe whose every end is taken: waited for, as a FIFO's reader
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        return EIO;
    }
}

// For a call that failed: -1, with errno set from Windows' last error.
int Failed()
{
    errno = ErrnoFor(GetLastError());
    return -1;
}

// errno for a call on path that failed with error, as Linux would tell it: Windows says a path is
// not found where a part is too long for any file system (255 UTF-16 units) or a file stands
// where a folder was named, and refuses access where a folder stands in a file's place.
int ErrnoForPath(const std::string& path, DWORD error)
{
    const int code = ErrnoFor(error);
    if (code == ENOENT || code == EINVAL) {
        std::size_t part = 0;
        for (const wchar_t c : WideFromUtf8(path)) {
            part = c == L'/' || c == L'\\' ? 0 : part + 1;
            if (part > 255)
                return ENAMETOOLONG;
        }
        // The nearest folder above that is there: a file there is no folder.
        for (std::size_t end = LastFolderSeparator(path); end != std::string::npos && end > 0;
             end = LastFolderSeparator(path.substr(0, end))) {
            const DWORD above = GetFileAttributesW(WideFromUtf8(path.substr(0, end)).c_str());
            if (above != INVALID_FILE_ATTRIBUTES)
                return above & FILE_ATTRIBUTE_DIRECTORY ? code : ENOTDIR;
        }
    }
    if (code == EACCES) {
        const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && attributes & FILE_ATTRIBUTE_DIRECTORY)
            return EISDIR;
    }
    return code;
}

// For a call on path that failed: -1, with errno set as ErrnoForPath says.
int FailedOn(const std::string& path)
{
    errno = ErrnoForPath(path, GetLastError());
    return -1;
}

TFileHandle FailedHandleOn(const std::string& path)
{
    FailedOn(path);
    return NoFileHandle;
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::int64_t SecondsSince1970(FILETIME time)
{
    // 100 ns steps since 1601.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000) - 11644473600LL;
}

std::int64_t Now()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return SecondsSince1970(now);
}

DWORD Piece(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

bool MovePosition(HANDLE file, std::int64_t to, std::int64_t* was)
{
    LARGE_INTEGER distance{}, at{};
    if (was && !SetFilePointerEx(file, distance, &at, FILE_CURRENT))
        return false;
    if (was)
        *was = at.QuadPart;
    distance.QuadPart = to;
    return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN);
}
} // namespace

int CloseFile(TFileHandle file)
{
    if (file == NoFileHandle) {
        errno = EBADF;
        return -1;
    }
    return CloseHandle(Native(file)) ? 0 : Failed();
}

bool StatusOfFile(TFileHandle file, TFileStatus& status)
{
    const HANDLE handle = Native(file);
    status = {};
    status.Mine = true; // the user's own folders: no other owner to ask about
    SetLastError(NO_ERROR);
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
        Failed();
        return false;
    }
    if (type != FILE_TYPE_DISK)
        return true; // a pipe, the console, NUL: nothing more to know
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        Failed();
        return false;
    }
    status.Kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? TFileStatus::TKind::Folder
                                                                   : TFileStatus::TKind::Regular;
    status.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.Known = true;
    status.Device = info.dwVolumeSerialNumber;
    status.Number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.ModifiedSeconds = SecondsSince1970(info.ftLastWriteTime);
    return true;
}

bool StatusOfPath(const std::string& path, bool, TFileStatus& status)
{
    const std::wstring wide = WideFromUtf8(path);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes)) {
        FailedOn(path);
        return false;
    }
    // Opened for its attributes alone (a folder too), so that the file's identity is known.
    const TOpenFile file(Handle(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (file.IsOpen() && StatusOfFile(file.Get(), status))
        return true;
    status = {};
    status.Mine = true;
    status.Kind = attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY
                      ? TFileStatus::TKind::Folder
                      : TFileStatus::TKind::Regular;
    status.Size =
        (static_cast<std::uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    status.ModifiedSeconds = SecondsSince1970(attributes.ftLastWriteTime);
    return true;
}

TFileHandle OpenToRead(const std::string& path)
{
    // A folder opens too, so that the caller can tell it is one.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, ShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return file == INVALID_HANDLE_VALUE ? FailedHandleOn(path) : Handle(file);
}

TFileHandle OpenToWrite(const std::string& path, const TWriteOpening& how)
{
    const DWORD disposition = how.Create  ? (how.OnlyNew ? CREATE_NEW
                                             : how.Empty ? CREATE_ALWAYS
                                                         : OPEN_ALWAYS)
                              : how.Empty ? TRUNCATE_EXISTING
                                          : OPEN_EXISTING;
    // Writes wait here whatever NoWait says: Windows has no FIFOs, and its pipes are named
    // pipes, which a writer opens once their reader made them.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? FailedHandleOn(path) : Handle(file);
}

TFileHandle MakeNewFile(const std::string& path, unsigned)
{
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    ShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? FailedHandleOn(path) : Handle(file);
}

std::ptrdiff_t ReadSome(TFileHandle file, void* bytes, std::size_t size)
{
    DWORD read = 0;
    if (ReadFile(Native(file), bytes, Piece(size), &read, nullptr))
        return static_cast<std::ptrdiff_t>(read);
    // The writer of a pipe gone: the end of what it wrote.
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return 0;
    errno = ErrnoFor(error);
    return -1;
}

std::ptrdiff_t WriteSome(TFileHandle file, const void* bytes, std::size_t size)
{
    DWORD written = 0;
    if (!WriteFile(Native(file), bytes, Piece(size), &written, nullptr))
        return Failed();
    return static_cast<std::ptrdiff_t>(written);
}

std::ptrdiff_t WriteSomeAt(TFileHandle file, const void* bytes, std::size_t size,
                           std::uint64_t offset)
{
    // The position is where the next plain write goes: put back after this one.
    const HANDLE handle = Native(file);
    std::int64_t was = 0;
    if (!MovePosition(handle, static_cast<std::int64_t>(offset), &was))
        return Failed();
    const std::ptrdiff_t n = WriteSome(file, bytes, size);
    const int error = errno;
    MovePosition(handle, was, nullptr);
    errno = error;
    return n;
}

bool WritesNeverWait(TFileHandle)
{
    return false;
}

// Every write here waits until it is done, so there is always room by the time one is asked for;
// the wait is only a pause.
int WaitToWrite(TFileHandle, int ms)
{
    Sleep(static_cast<DWORD>(std::clamp(ms, 0, 10)));
    return 1;
}

int WaitToRead(TFileHandle, int ms)
{
    Sleep(static_cast<DWORD>(std::clamp(ms, 0, 10)));
    return 1;
}

int SyncFile(TFileHandle file)
{
    return FlushFileBuffers(Native(file)) ? 0 : Failed();
}

int TruncateFile(TFileHandle file, std::uint64_t size)
{
    const HANDLE handle = Native(file);
    std::int64_t was = 0;
    if (!MovePosition(handle, static_cast<std::int64_t>(size), &was) || !SetEndOfFile(handle))
        return Failed();
    return MovePosition(handle, was, nullptr) ? 0 : Failed();
}

int LockWholeFile(TFileHandle file, bool wait)
{
    OVERLAPPED whole{};
    const DWORD how = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (LockFileEx(Native(file), how, 0, MAXDWORD, MAXDWORD, &whole))
        return 0;
    const DWORD error = GetLastError();
    errno =
        error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoFor(error);
    return -1;
}

int RenameFile(const std::string& from, const std::string& to)
{
    // Replaces the target whole, as rename does on Linux.
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : FailedOn(to);
}

int RenameToNewFile(const std::string& from, const std::string& to)
{
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH)
               ? 0
               : FailedOn(to);
}

int RemoveFile(const std::string& path)
{
    return DeleteFileW(WideFromUtf8(path).c_str()) ? 0 : FailedOn(path);
}

int MakeFolders(const std::string& folder, std::string& failed)
{
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    // The root is there already: a drive ("C:\"), a share ("\\server\share\") or "\".
    std::size_t from = 0;
    if (folder.size() >= 2 && folder[1] == ':')
        from = 2;
    else if (folder.size() >= 2 && separator(folder[0]) && separator(folder[1]))
        for (int parts = 0; parts < 2 && from != std::string::npos; ++parts)
            from = folder.find_first_of("/\\", from == 0 ? 2 : from + 1);
    if (from == std::string::npos)
        return 0;
    for (std::size_t at = from + 1; at <= folder.size(); ++at) {
        if (at < folder.size() && !separator(folder[at]))
            continue;
        if (separator(folder[at - 1]))
            continue;
        const std::string part = folder.substr(0, at);
        if (!CreateDirectoryW(WideFromUtf8(part).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            failed = part;
            return FailedOn(part);
        }
    }
    return 0;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(WideFromUtf8(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool RemoveIdleFile(const std::string& folder, const std::string& name, std::int64_t seconds)
{
    // Looked at, locked and removed through one handle: never another file made under the name
    // meanwhile, and never one a living writer holds locked.
    const TOpenFile file(Handle(CreateFileW(WideFromUtf8(folder + "\\" + name).c_str(),
                                            GENERIC_READ | DELETE, ShareAll, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    TFileStatus status;
    if (!file.IsOpen() || !StatusOfFile(file.Get(), status) ||
        status.Kind != TFileStatus::TKind::Regular || Now() - status.ModifiedSeconds < seconds ||
        LockWholeFile(file.Get(), false) != 0)
        return false;
    FILE_DISPOSITION_INFO remove{TRUE};
    return SetFileInformationByHandle(Native(file.Get()), FileDispositionInfo, &remove,
                                      sizeof remove);
}

std::string LinkTarget(const std::string&)
{
    errno = EINVAL;
    return {};
}

std::string ResolvedPath(const std::string& path)
{
    const std::wstring wide = WideFromUtf8(path);
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return {};
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    full.resize(written < n ? written : 0);
    return Utf8FromWide(full);
}

std::size_t LastFolderSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

bool IsAbsolutePath(const std::string& path)
{
    const auto separator = [&](std::size_t at) {
        return at < path.size() && (path[at] == '/' || path[at] == '\\');
    };
    return separator(0) || (path.size() >= 2 && path[1] == ':' && separator(2));
}

// The C runtime's streams, since the parent's console (ParentConsole.h) is reached by reopening
// them; none (a game started from Explorer) is no handle.
TFileHandle StandardInput()
{
    return Handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin))));
}

TFileHandle StandardOutput()
{
    return Handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
}

TFileHandle StandardError()
{
    return Handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
}

bool IsTerminal(TFileHandle file)
{
    DWORD mode = 0;
    return file != NoFileHandle && GetConsoleMode(Native(file), &mode);
}
