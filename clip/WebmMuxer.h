#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A WebM file of one video and one audio track, made whole in memory: the EBML header, the
// segment's info and tracks, the cues (one per cluster, ahead of the clusters so a player seeks
// without reading to the end) and the clusters of blocks, every size known.
struct TWebmTracks {
    std::string VideoCodec; // "V_VP9"
    int Width = 0, Height = 0;
    int FramesPerSecond = 50;
    std::string AudioCodec; // "A_OPUS"
    int AudioRate = 48000, AudioChannels = 2;
    std::int64_t AudioDelayNs = 0; // decoded sound to skip at the start
    std::vector<std::uint8_t> AudioPrivate;
};

struct TWebmBlock {
    enum class TTrack : std::uint8_t { Video = 1, Audio = 2 };
    TTrack Track = TTrack::Video;
    std::int64_t Milliseconds = 0;
    bool Key = true;
    // Decoded sound at the block's end that is not part of the clip (its last packet's padding).
    std::int64_t DiscardNs = 0;
    std::vector<std::uint8_t> Bytes;
};

// Blocks in any order; they are laid out by time, video before audio at the same time, and a
// cluster starts at each video key frame (or where the next block would be too far from the
// cluster's start for a block's 16-bit offset). Fails with std::invalid_argument on a block before
// time 0 or of a track without a codec.
std::vector<std::uint8_t> MuxWebm(const TWebmTracks& tracks, std::span<const TWebmBlock> blocks,
                                  std::int64_t durationMs);
