/*
 * Streams a WAVE file: the constructor puts out a header for zero samples, Append adds sample
 * bytes behind it and counts them in samples_, and Close writes the header again over the first
 * with the final sizes. Both headers are 44 bytes long, so the second covers no sound.
 * FramesForTick keeps no state and turns a tick number into a frame count.
 */
#include "tools/replay/AudioFile.h"

#include <stdexcept>

namespace {
constexpr std::int64_t TicksPerSecond = 200;
constexpr std::int64_t HeaderBytes = 44;
// The RIFF size field counts everything after it and has 32 bits.
constexpr std::int64_t MaxDataBytes = 0xFFFFFFFFll - (HeaderBytes - 8);

// Low byte first, as RIFF wants: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void Put(std::string& s, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
} // namespace

TAudioFile::TAudioFile(const std::string& path, int rate, int channels)
    : out_(path), rate_(rate), channels_(channels)
{
    if (!out_.Add(Header()))
        throw std::runtime_error(out_.Error());
}

TAudioFile::~TAudioFile()
{
    try {
        Close();
    } catch (const std::exception&) {
        // Reported by an explicit Close; a destructor can only give up.
    }
}

std::string TAudioFile::Header() const
{
    const std::int64_t dataBytes = samples_ * 2;
    const int blockAlign = channels_ * 2;
    std::string h = "RIFF";
    Put(h, static_cast<std::uint32_t>(HeaderBytes - 8 + dataBytes), 4);
    h += "WAVEfmt ";
    Put(h, 16, 4);
    Put(h, 1, 2); // PCM
    Put(h, static_cast<std::uint32_t>(channels_), 2);
    Put(h, static_cast<std::uint32_t>(rate_), 4);
    Put(h, static_cast<std::uint32_t>(rate_ * blockAlign), 4);
    Put(h, static_cast<std::uint32_t>(blockAlign), 2);
    Put(h, 16, 2);
    h += "data";
    Put(h, static_cast<std::uint32_t>(dataBytes), 4);
    return h;
}

void TAudioFile::Append(const std::vector<std::int16_t>& samples)
{
    if (closed_)
        throw std::runtime_error("audio file " + out_.Path() + " is closed");
    // Tested before samples_ changes, so a refused block leaves the count as it was.
    if ((samples_ + static_cast<std::int64_t>(samples.size())) * 2 > MaxDataBytes)
        throw std::runtime_error("audio longer than a WAVE file holds: " + out_.Path());
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t s : samples)
        Put(bytes, static_cast<std::uint16_t>(s), 2);
    samples_ += static_cast<std::int64_t>(samples.size());
    if (!out_.Add(bytes))
        throw std::runtime_error(out_.Error());
}

void TAudioFile::Close()
{
    if (closed_)
        return;
    // Set before the writes, so that after a failed Close the destructor does not try again.
    closed_ = true;
    if (!out_.Rewrite(0, Header()) || !out_.Close())
        throw std::runtime_error(out_.Error());
}

int FramesForTick(std::int64_t tick, int rate)
{
    if (tick < 1)
        return 0;
    // The difference of two rounded-down running totals, so no fraction is lost over time: at
    // 44100, tick 1 gives 220 - 0 and tick 2 gives 441 - 220 = 221.
    return static_cast<int>(tick * rate / TicksPerSecond - (tick - 1) * rate / TicksPerSecond);
}
