/*
 * Gathers bytes in memory and hands them to the system in pieces, holding on to the first failure.
 * Add fills kept_, while Rewrite and Close first empty it through WriteKept. Once Fail has set
 * error_, all three answer false without writing.
 */
#include "files/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}
} // namespace

TOutputFile::TOutputFile(std::string path, TWriteCall write)
    : path_(std::move(path)), write_(std::move(write)),
      fd_(OpenToWrite(path_, {.Create = true, .Empty = true}))
{
    if (!fd_.IsOpen())
        throw std::runtime_error(CannotWrite(path_, errno));
}

// Later errors do not replace the first reason, and the bytes still waiting are dropped.
bool TOutputFile::Fail(int error)
{
    if (error_.empty())
        error_ = CannotWrite(path_, error);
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
    kept_.append(bytes);
    // At 65535 kept bytes nothing is written yet; one more sends them all.
    return kept_.size() < PieceBytes || WriteKept();
}

bool TOutputFile::Rewrite(std::size_t offset, std::string_view bytes)
{
    if (Failed() || !fd_.IsOpen() || !WriteKept())
        return false;
    // A write may take only part of the bytes, so the position moves by what was taken: 10 bytes
    // written at offset 4 put the next call at 14.
    std::uint64_t at = offset;
    const TWriteCall positioned = [&](TFileHandle file, const void* data, std::size_t size) {
        const std::ptrdiff_t n = WriteSomeAt(file, data, size, at);
        if (n > 0)
            at += static_cast<std::uint64_t>(n);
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
    TFileStatus status;
    // Asked before Reset, while the open file itself can still answer; a pipe or device is not
    // removed.
    const bool regular =
        (fd_.IsOpen() ? StatusOfFile(fd_.Get(), status) : StatusOfPath(path_, false, status)) &&
        status.Kind == TFileStatus::TKind::Regular;
    fd_.Reset();
    if (regular)
        RemoveFile(path_);
}
