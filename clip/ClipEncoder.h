#pragma once

#include "clip/ClipPlan.h"
#include "clip/DoubledPicture.h"
#include "clip/WebmMuxer.h"
#include "platform/AudioEncoder.h"
#include "platform/VideoEncoder.h"

#include <cstdint>
#include <span>
#include <vector>

// A clip's pictures and sound in, its WebM file's bytes out: each game frame doubled and encoded,
// the sound cut into the audio encoder's packets, and at the end both muxed. The sound is
// padded with silence to the last picture's end and by the encoder's delay, which the file then
// tells the player to skip, so the sound played is as long as the pictures.
class TClipEncoder {
public:
    TClipEncoder(const TClipPlan& plan, TVideoEncoder& video, TAudioEncoder& audio);

    // The next picture (the game's frame, 640 x 480); at most the plan's frames.
    void AddPicture(const TPixelView& frame);
    // More of the sound, interleaved stereo at the audio encoder's rate; beyond the clip's
    // length it is dropped.
    void AddSound(std::span<const std::int16_t> samples);
    std::int64_t Pictures() const { return pictures_; }
    // The file; std::logic_error when pictures are missing.
    std::vector<std::uint8_t> Finish();

private:
    void EncodeSoundPackets();

    TClipPlan plan_;
    TVideoEncoder& video_;
    TAudioEncoder& audio_;
    TDoubledPicture doubled_;
    std::vector<TEncodedPacket> videoPackets_;
    std::vector<TWebmBlock> blocks_;
    std::vector<std::int16_t> sound_;
    std::size_t soundUsed_ = 0;
    std::int64_t pictures_ = 0, soundFrames_ = 0, soundPackets_ = 0;
};
