/*
 * Gathers bytes in memory and writes them to one file in pieces, with a way to patch bytes already
 * written and to remove the file again. The first failure's message is kept, and later calls
 * report failure instead of writing on.
 */
#include "app/files/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}
} // namespace

TOutputFile::TOutputFile(std::string path, TWriteCall write)
    : path_(std::move(path)), write_(std::move(write)),
      fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666))
{
    if (!fd_.IsOpen())
        throw std::runtime_error(CannotWrite(path_, errno));
}

bool TOutputFile::Fail(int error)
{
    if (error_.empty())
        error_ = CannotWrite(path_, error);
    // The kept bytes may be partly in the file already, so they are dropped rather than written a
    // second time.
    kept_.clear();
    return false;
}

bool TOutputFile::WriteKept()
{
    if (const int error = WriteAll(fd_.Get(), kept_, {}, write_))
        return Fail(error);
    kept_.clear();
    return true;
}

bool TOutputFile::Add(std::string_view bytes)
{
    if (Failed() || !fd_.IsOpen())
        return false;
    // True may mean only that the bytes are kept: a full disk can show up in a later Add, in
    // Rewrite or in Close.
    kept_.append(bytes);
    return kept_.size() < PieceBytes || WriteKept();
}

bool TOutputFile::Rewrite(std::size_t offset, std::string_view bytes)
{
    // The kept bytes go out first, so that offset may also lie in what was added last.
    if (Failed() || !fd_.IsOpen() || !WriteKept())
        return false;
    // pwrite leaves the file's own position alone, so the next Add still continues at the end.
    // After a short write the rest follows on: 4 of 10 bytes taken at 100 puts the next at 104.
    auto at = static_cast<off_t>(offset);
    const TWriteCall positioned = [&](int fd, const void* data, std::size_t size) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n > 0)
            at += n;
        return n;
    };
    if (const int error = WriteAll(fd_.Get(), bytes, {}, positioned))
        return Fail(error);
    return true;
}

bool TOutputFile::Close()
{
    if (Failed() || !fd_.IsOpen())
        return !Failed();
    if (!WriteKept()) {
        fd_.Reset();
        return false;
    }
    // A file system may tell a refused write only when the file is closed (NFS, quotas).
    return fd_.Close() || Fail(errno);
}

void TOutputFile::Remove()
{
    // Asked before Reset gives up the descriptor. Only a regular file is unlinked; an output such
    // as /dev/null stays.
    struct stat info {};
    const bool regular = fd_.IsOpen() ? fstat(fd_.Get(), &info) == 0 && S_ISREG(info.st_mode)
                                      : lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    fd_.Reset();
    if (regular)
        unlink(path_.c_str());
}
