/*
 * Walks EBML bytes one level at a time: ReadElements lists the elements of a range, using ReadVint
 * for ids and sizes, and Children does the same for one element's body. Elements hold offsets, not
 * bytes, so later calls need the same span they were read from.
 */
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

// Just enough EBML reading to check what the muxer wrote: elements with their ids, where their
// bodies lie in the file, and numbers. Throws std::runtime_error on anything malformed.
struct TEbmlElement {
    // Includes the length marker bits, as EBML ids are usually written.
    std::uint32_t Id = 0;
    std::size_t Start = 0;    // the id's first byte
    std::size_t BodyAt = 0;   // the body's first byte
    std::size_t BodySize = 0; // from the size field
    int SizeLength = 0;
};

inline std::uint64_t ReadVint(std::span<const std::uint8_t> b, std::size_t& at, int& length,
                              bool keepMarker)
{
    // A zero first byte has no marker bit, and the loop below would never end.
    if (at >= b.size() || b[at] == 0)
        throw std::runtime_error("bad vint");
    length = 1;
    while (!(b[at] & (0x80 >> (length - 1))))
        ++length;
    if (at + length > b.size())
        throw std::runtime_error("vint past the end");
    // The bytes 0x40 0x02 have length 2 and give 2, or 0x4002 with the marker kept.
    std::uint64_t v = keepMarker ? b[at] : (b[at] & (0xFF >> length));
    for (int i = 1; i < length; ++i)
        v = (v << 8) | b[at + i];
    at += length;
    return v;
}

// The elements one after another in b[from, to).
inline std::vector<TEbmlElement> ReadElements(std::span<const std::uint8_t> b, std::size_t from,
                                              std::size_t to)
{
    std::vector<TEbmlElement> out;
    for (std::size_t at = from; at < to;) {
        TEbmlElement e;
        e.Start = at;
        int n = 0;
        e.Id = static_cast<std::uint32_t>(ReadVint(b, at, n, true));
        e.BodySize = ReadVint(b, at, e.SizeLength, false);
        // All value bits set means an unknown size: 127 in one byte.
        if (e.BodySize == (std::uint64_t{1} << (7 * e.SizeLength)) - 1)
            throw std::runtime_error("an unknown size");
        e.BodyAt = at;
        at += e.BodySize;
        if (at > to)
            throw std::runtime_error("an element past its parent's end");
        out.push_back(e);
    }
    return out;
}

inline std::vector<TEbmlElement> Children(std::span<const std::uint8_t> b, const TEbmlElement& e)
{
    return ReadElements(b, e.BodyAt, e.BodyAt + e.BodySize);
}

// Gives the first match, as a reference into the list, which must outlive it.
inline const TEbmlElement& Find(const std::vector<TEbmlElement>& list, std::uint32_t id)
{
    for (const TEbmlElement& e : list)
        if (e.Id == id)
            return e;
    throw std::runtime_error("no such element");
}

inline std::uint64_t Uint(std::span<const std::uint8_t> b, const TEbmlElement& e)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < e.BodySize; ++i)
        v = (v << 8) | b[e.BodyAt + i];
    return v;
}

inline std::int64_t Int(std::span<const std::uint8_t> b, const TEbmlElement& e)
{
    const std::uint64_t v = Uint(b, e);
    const int bits = static_cast<int>(e.BodySize) * 8;
    // Subtracts 2^bits when the top bit is set: the single byte 0xFE gives 254 - 256 = -2. Eight
    // bytes need only the cast.
    return bits < 64 && (v >> (bits - 1)) ? static_cast<std::int64_t>(v) - (std::int64_t{1} << bits)
                                          : static_cast<std::int64_t>(v);
}
