#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reading a small file whole, and replacing a file so that readers see the old or the new
// content, never a mixture: the program's only file access besides its recordings.

struct TFileRead {
    enum class TResult { Ok, Missing, Failed };
    TResult Result = TResult::Failed;
    std::string Bytes;
    std::string Error; // why it failed, for a message
};

// The file's bytes when it is a regular file of at most maxBytes. Missing: there is no file at
// path. A directory, a device or pipe, an unreadable or a larger file fails; nothing blocks.
TFileRead ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Writes a temporary file beside path and renames it over path, so that a crash or a full disk
// at any moment leaves either the old file or the new one whole. The folders up to path are
// made (private to the user) when missing.
class TAtomicFile {
public:
    explicit TAtomicFile(std::string path);
    // Removes the temporary file unless it was committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // All of bytes into the temporary file and onto the disk.
    bool Write(std::string_view bytes);
    // The temporary file takes path's place.
    bool Commit();
    // Why the last step failed.
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string what);

    std::string path_, temp_;
    int fd_ = -1;
    bool written_ = false, committed_ = false;
    std::string error_;
};

// One TAtomicFile, written and committed; false with the reason in error.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
