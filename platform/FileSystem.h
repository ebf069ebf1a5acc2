#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The file calls the player's files are made of, each system's own way: descriptors and the
// POSIX calls on Linux and in the browser (platform/posix), handles and the wide calls on
// Windows (platform/windows). Paths are UTF-8. A call that fails answers -1 (or false) and
// leaves the reason in errno, Windows' errors turned into the same codes, so that one message
// serves both systems.

// A file the system holds open for the program: a descriptor, or a HANDLE's value.
using TFileHandle = std::intptr_t;
inline constexpr TFileHandle NoFileHandle = -1;

// Closes the file; 0, or -1 when the close told an error (a write refused late).
int CloseFile(TFileHandle file);

// One open file, closed when it goes.
class TOpenFile {
public:
    TOpenFile() = default;
    explicit TOpenFile(TFileHandle file) : file_(file) {}
    ~TOpenFile() { Reset(); }
    TOpenFile(TOpenFile&& other) noexcept : file_(std::exchange(other.file_, NoFileHandle)) {}
    TOpenFile& operator=(TOpenFile&& other) noexcept
    {
        if (this != &other) {
            Reset();
            file_ = std::exchange(other.file_, NoFileHandle);
        }
        return *this;
    }

    TFileHandle Get() const { return file_; }
    bool IsOpen() const { return file_ != NoFileHandle; }
    // Closes now; false when the close reported an error (errno says which).
    bool Close() { return CloseFile(std::exchange(file_, NoFileHandle)) == 0; }
    // Closes now, whatever the close says.
    void Reset()
    {
        if (IsOpen())
            CloseFile(std::exchange(file_, NoFileHandle));
    }

private:
    TFileHandle file_ = NoFileHandle;
};

// What a path or an open file is.
struct TFileStatus {
    enum class TKind { Regular, Folder, Link, Other }; // Other: a pipe, a device, a terminal
    TKind Kind = TKind::Other;
    std::uint64_t Size = 0;
    // Two names lead to one file when both are known and equal.
    bool Known = false;
    std::uint64_t Device = 0, Number = 0;
    std::int64_t ModifiedSeconds = 0; // since 1970
    bool Mine = false;                // the user the program runs as owns it
};

inline bool SameFile(const TFileStatus& a, const TFileStatus& b)
{
    return a.Known && b.Known && a.Device == b.Device && a.Number == b.Number;
}

// The status of the file at path (of a link itself when followLinks is false), or of one open.
bool StatusOfPath(const std::string& path, bool followLinks, TFileStatus& status);
bool StatusOfFile(TFileHandle file, TFileStatus& status);

// Opens an existing file to read, without waiting (a FIFO put in a file's place).
TFileHandle OpenToRead(const std::string& path);

struct TWriteOpening {
    bool Create = false;  // makes the file when missing (mode less the umask)
    bool OnlyNew = false; // with Create: fails with EEXIST when there is one
    bool Empty = false;   // empties a file that was there
    bool NoWait = false;  // a FIFO without a reader fails at once with ENXIO; writes never wait
    unsigned Mode = 0666;
};
TFileHandle OpenToWrite(const std::string& path, const TWriteOpening& how);

// A new file at path, made exclusively (EEXIST when there is one, a link included) with mode
// less the umask, open to read and write: a temporary file.
TFileHandle MakeNewFile(const std::string& path, unsigned mode);

// At most size bytes: how many were read or written, 0 at the end of a file, -1 on an error
// (EAGAIN where a file that does not wait has nothing or no room).
std::ptrdiff_t ReadSome(TFileHandle file, void* bytes, std::size_t size);
std::ptrdiff_t WriteSome(TFileHandle file, const void* bytes, std::size_t size);
// At offset, leaving the file's position where it was.
std::ptrdiff_t WriteSomeAt(TFileHandle file, const void* bytes, std::size_t size,
                           std::uint64_t offset);
// Whether writes to the file fail with EAGAIN rather than wait.
bool WritesNeverWait(TFileHandle file);
// Waits at most ms (forever when negative) for room to write or bytes to read: 1 when there is,
// 0 when the time ran out, -1 on an error (EINTR: a signal came).
int WaitToWrite(TFileHandle file, int ms);
int WaitToRead(TFileHandle file, int ms);

// What was written onto the disk.
int SyncFile(TFileHandle file);
// Cuts or extends the file to size, leaving its position where it was.
int TruncateFile(TFileHandle file, std::uint64_t size);
// An exclusive lock on the whole file, held until it is closed; with wait false, EWOULDBLOCK when
// another holds one.
int LockWholeFile(TFileHandle file, bool wait);

// from takes to's place whole, replacing a file there.
int RenameFile(const std::string& from, const std::string& to);
// from takes to's place only when no file is there (EEXIST otherwise).
int RenameToNewFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);

// Makes the folder and those above it that are missing, each private to the user; 0, or -1
// with the first folder that could not be made in failed.
int MakeFolders(const std::string& folder, std::string& failed);
// The names in a folder ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);
// Removes the file name in folder when it is a regular file of the user's, untouched for
// seconds, locked by no one, and still the very file looked at; true when it went.
bool RemoveIdleFile(const std::string& folder, const std::string& name, std::int64_t seconds);

// Where a symbolic link points (empty with errno when it is none), and a path made absolute with
// every link resolved (empty when it cannot be).
std::string LinkTarget(const std::string& path);
std::string ResolvedPath(const std::string& path);
// The last '/' (or on Windows '\') of path: where its folder ends; npos when it has none.
std::size_t LastFolderSeparator(const std::string& path);
// Whether path names its place without the working folder: from '/' on Linux; on Windows from a
// drive ("C:\"), a share ("\\server") or the current drive's root ("\").
bool IsAbsolutePath(const std::string& path);

// The standard streams, and whether one is a terminal (a console on Windows).
TFileHandle StandardInput();
TFileHandle StandardOutput();
TFileHandle StandardError();
bool IsTerminal(TFileHandle file);
