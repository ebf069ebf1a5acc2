#pragma once

#include "core/Exception.h"
#include "core/LittleEndian.h"
#include "core/Messages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// A read cursor over a stored block, little-endian like every block the program carries.
// Reads that need more bytes than remain throw EReadError, the stream's short-read error;
// the cursor may be moved past the end, where every further read finds nothing.
class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }

    void Seek(std::size_t position) { pos_ = position; }
    // Saturates instead of wrapping, so a huge size field cannot bring the cursor back.
    void Skip(std::uint64_t count)
    {
        pos_ = count > SIZE_MAX - pos_ ? SIZE_MAX : pos_ + static_cast<std::size_t>(count);
    }

    // Copies as many of out.size() bytes as remain; the rest of out is left untouched.
    std::size_t ReadUpTo(std::span<std::uint8_t> out)
    {
        const std::size_t n = std::min(out.size(), Remaining());
        if (n > 0)
            std::memcpy(out.data(), data_.data() + pos_, n);
        pos_ += n;
        return n;
    }

    // The next count bytes, without copying.
    std::span<const std::uint8_t> Take(std::uint64_t count)
    {
        if (count > Remaining())
            throw EReadError(std::string(Msg::StreamRead));
        auto bytes = data_.subspan(pos_, static_cast<std::size_t>(count));
        pos_ += static_cast<std::size_t>(count);
        return bytes;
    }

    std::uint8_t U8() { return Take(1)[0]; }
    std::uint16_t U16() { return LoadLittleEndian16(Take(2).data()); }
    std::uint32_t U32() { return LE32(Take(4).data()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    static std::uint32_t LE32(const std::uint8_t* b) { return LoadLittleEndian32(b); }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};
