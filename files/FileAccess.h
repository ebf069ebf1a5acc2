#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// The programs' way into the file system, over the system's calls (platform/FileSystem.h): a write
// made whole, a small file read whole, and a file replaced so that readers see the old or the new
// content, never a mixture. The flight files and the screenshots build on them.

// WriteSome (platform/FileSystem.h), or a stand-in for it.
using TWriteCall =
    std::function<std::ptrdiff_t(TFileHandle file, const void* bytes, std::size_t size)>;

// Writes all of bytes, going on after a signal interrupts a write or cuts a blocking one short
// unless giveUp says to stop (EINTR then), and waiting for room in a full file that does not
// block (giveUp asked after each 100 ms without room): 0, or the error that stopped it (ENOSPC for
// a write that took nothing). write: WriteSome when empty.
int WriteAll(TFileHandle file, std::string_view bytes, const std::function<bool()>& giveUp = {},
             const TWriteCall& write = {});

struct TFileRead {
    enum class TResult { Ok, Missing, Failed };
    TResult Result = TResult::Failed;
    std::string Bytes;
    std::string Error; // why it failed, for a message
};

// The file's bytes when it is a regular file of at most maxBytes. Missing: there is no file at
// path. A directory, a device or pipe, an unreadable or a larger file fails; nothing blocks.
TFileRead ReadWholeFile(const std::string& path, std::size_t maxBytes);

// The system calls a TAtomicFile makes once its temporary file is open, in a seam of their own so
// that a test can watch their order or make one fail.
struct TFileSteps {
    TWriteCall Write;
    std::function<int(TFileHandle file)> Sync, Close;
    std::function<int(const char* from, const char* to)> Rename;
    // A rename that fails with EEXIST rather than replace a file at `to`.
    std::function<int(const char* from, const char* to)> RenameNew;
    // WriteSome, SyncFile, CloseFile, RenameFile and RenameToNewFile.
    static TFileSteps System();
};

// A temporary file left by a TAtomicFile that never committed (the program killed) is removed by
// the next one for the same path once it is this old and no writer holds it.
inline constexpr int LeftoverSeconds = 60;

// Writes a temporary file beside path (path.XXXXXX, made with mode less the umask) and renames it
// over path, so that a crash or a full disk at any moment leaves either the old file or the new
// one whole. The folders up to path are made (private to the user) when missing. Temporary files
// of path that earlier writers left (regular files of the user's, of that name and six letters or
// digits, untouched for LeftoverSeconds, locked by no writer) are removed first.
class TAtomicFile {
public:
    explicit TAtomicFile(std::string path, TFileSteps steps = TFileSteps::System(),
                         unsigned mode = 0600);
    // Removes the temporary file unless it was committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // All of bytes into the temporary file and onto the disk.
    bool Write(std::string_view bytes);
    // The temporary file takes path's place.
    bool Commit();
    // The temporary file takes the first of name(0) ... name(count - 1) that no file has, never
    // replacing one: that name, or empty when it cannot (Error says why).
    std::string CommitNew(const std::function<std::string(int)>& name, int count);
    // Why the last step failed.
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string what);
    bool Close();

    TFileSteps steps_;
    std::string path_, temp_;
    TFileHandle file_ = NoFileHandle;
    bool written_ = false, committed_ = false;
    std::string error_;
};

// One TAtomicFile, written and committed; false with the reason in error.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
