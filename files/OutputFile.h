#pragma once

#include "files/FileAccess.h"

#include <string>
#include <string_view>

// A file a headless run writes from its start to its end: a table row by row, a picture at once.
// Bytes are kept and written in pieces; the first write the system refuses (a full disk, a pipe
// whose reader left) fails the file: Error() says "cannot write PATH: reason", once, and nothing
// more is written to it.
class TOutputFile {
public:
    static constexpr std::size_t PieceBytes = 64 * 1024;

    // Makes or empties path. Throws std::runtime_error "cannot write PATH: reason". write: what
    // appends, WriteSome when empty (a stand-in for the tests).
    explicit TOutputFile(std::string path, TWriteCall write = {});
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // False once the file has failed (this call's write or one before).
    bool Add(std::string_view bytes);
    // Writes what is kept, then bytes over what was written at offset (a header whose sizes are
    // known only at the end); false once the file has failed.
    bool Rewrite(std::size_t offset, std::string_view bytes);
    // Writes what is kept and closes; false once the file has failed. Again: the same answer.
    bool Close();
    // Closes and, when it is a regular file, removes it: what was cut short must not stay
    // looking whole (a picture).
    void Remove();

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

private:
    bool Fail(int error);
    bool WriteKept();

    std::string path_;
    TWriteCall write_;
    TOpenFile fd_;
    std::string kept_;
    std::string error_;
};
