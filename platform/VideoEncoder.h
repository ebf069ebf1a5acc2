#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One picture in 8-bit 4:2:0: a Width x Height luma plane and two chroma planes of half the
// width and height, each row after row without gaps.
struct TI420Picture {
    int Width = 0, Height = 0;
    std::span<const std::uint8_t> Y, U, V;
};

// A compressed frame (or sound packet) as the encoder gave it: the frame it stands for, counted
// from 0, and whether a decoder can start there.
struct TEncodedPacket {
    std::vector<std::uint8_t> Bytes;
    std::int64_t Frame = 0;
    bool Key = false;
};

struct TVideoEncoderSettings {
    int Width = 0, Height = 0;
    int FramesPerSecond = 50;
    int BitsPerSecond = 0; // what the rate control aims at over the whole clip
    int Threads = 1;
};

// A video encoder behind the clip: pictures in, packets out in frame order. A codec library's
// failure is thrown as std::runtime_error with its own words.
class TVideoEncoder {
public:
    virtual ~TVideoEncoder() = default;
    // The codec's name in a WebM file ("V_VP9").
    virtual const char* CodecId() const = 0;
    // The next frame; what the encoder finished is appended to out.
    virtual void Encode(const TI420Picture& picture, std::vector<TEncodedPacket>& out) = 0;
    // After the last frame: what the encoder still holds.
    virtual void Finish(std::vector<TEncodedPacket>& out) = 0;
};
