#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A sound encoder behind the clip: packets of FrameSamples() interleaved stereo 16-bit frames at
// Rate() in, one compressed packet each out. A codec library's failure is thrown as
// std::runtime_error with its own words.
class TAudioEncoder {
public:
    virtual ~TAudioEncoder() = default;
    virtual const char* CodecId() const = 0; // the codec's name in a WebM file ("A_OPUS")
    virtual int Rate() const = 0;
    virtual int FrameSamples() const = 0;
    // The frames of silence the decoder puts before the sound, to be skipped on playing.
    virtual int Delay() const = 0;
    // What a container hands the decoder before the first packet.
    virtual std::vector<std::uint8_t> CodecPrivate() const = 0;
    virtual std::vector<std::uint8_t> Encode(std::span<const std::int16_t> samples) = 0;
};
