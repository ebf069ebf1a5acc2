/*
 * Splits a RIFF/WAVE block into its format bytes and its sample bytes. It first walks the chunk
 * list, noting where the wanted chunks lie, and copies them into the object only once the walk is
 * done. The bytes are stored as they come, without interpreting the format.
 */
#include "media/Wave.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "media/ByteReader.h"

#include <algorithm>
#include <array>

namespace {
// The first character lands in the low byte, matching a little-endian read: "RIFF" gives
// 0x46464952.
constexpr std::uint32_t FourCC(const char (&id)[5])
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[0])) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[3])) << 24);
}
} // namespace

void TWave::ReadData(std::span<const std::uint8_t> block)
{
    Clear();
    if (block.empty())
        return;
    TByteReader reader(block);
    TByteReader riff(reader.Take(12));
    const std::uint32_t riffId = riff.U32();
    riff.U32(); // RIFF size, not needed
    if (riffId != FourCC("RIFF") || riff.U32() != FourCC("WAVE"))
        throw EWaveStreamError(std::string(Msg::InvalidWave));

    std::span<const std::uint8_t> format;
    std::size_t dataStart = 0;
    std::uint32_t dataSize = 0;
    bool haveData = false;
    // Every pass moves the cursor forward by at least 8 bytes or ends the list, and a cursor
    // past the end reads an all-zero header: the walk always stops.
    for (;;) {
        std::array<std::uint8_t, 8> header{};
        reader.ReadUpTo(header);
        const std::uint32_t id = TByteReader::LE32(header.data());
        const std::uint32_t size = TByteReader::LE32(header.data() + 4);
        if (id == 0)
            break;
        if (id == FourCC("fmt ")) {
            format = reader.Take(size);
        } else if (id == FourCC("data")) {
            // Only position and size are noted here; the bytes are taken after the walk. If a
            // chunk id repeats, the last one wins.
            dataStart = reader.Position();
            dataSize = size;
            haveData = true;
            reader.Skip(size);
        } else {
            reader.Skip(size);
        }
    }

    std::span<const std::uint8_t> samples;
    if (haveData) {
        reader.Seek(dataStart);
        samples = reader.Take(dataSize);
    }
    // An absent chunk leaves its span empty, which stores an empty vector rather than raising an
    // error.
    FormatData.assign(format.begin(), format.end());
    SampleData.assign(samples.begin(), samples.end());
}
