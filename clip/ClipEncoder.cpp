/*
 * Pictures and sound come in through separate calls and are encoded as they arrive, so only
 * encoded packets pile up: video in videoPackets_, sound already as blocks_. Sound that does not
 * fill a packet waits in sound_ for the next call. Finish pads the sound, drains the video
 * encoder, adds its packets to blocks_ and hands all to the muxer, which sorts by time, so the
 * order in blocks_ does not matter to the file. Finish is for one call, after the last picture.
 */
#include "clip/ClipEncoder.h"

#include <algorithm>
#include <stdexcept>

namespace {
constexpr int Channels = 2;
}

TClipEncoder::TClipEncoder(const TClipPlan& plan, TVideoEncoder& video, TAudioEncoder& audio)
    : plan_(plan), video_(video), audio_(audio), doubled_(ClipWidth / 2, ClipHeight / 2)
{
    // The plan counts sound at ClipSoundRate, so another rate would break every length here; a
    // packet size of 0 would keep the loop in EncodeSoundPackets from ever advancing.
    if (audio_.Rate() != ClipSoundRate || audio_.FrameSamples() <= 0)
        throw std::invalid_argument("the clip's sound encoder must take 48 kHz");
}

void TClipEncoder::AddPicture(const TPixelView& frame)
{
    if (pictures_ >= plan_.Frames)
        throw std::logic_error("more pictures than the clip has frames");
    doubled_.Draw(frame);
    video_.Encode(doubled_.Picture(), videoPackets_);
    ++pictures_;
}

void TClipEncoder::AddSound(std::span<const std::int16_t> samples)
{
    // Held at 0 because Finish may raise soundFrames_ past the plan's length; a negative room
    // would put the copied range's end before its start.
    const std::int64_t room = std::max<std::int64_t>(plan_.SoundFrames() - soundFrames_, 0);
    const auto frames =
        std::min<std::int64_t>(static_cast<std::int64_t>(samples.size()) / Channels, room);
    sound_.insert(sound_.end(), samples.begin(), samples.begin() + frames * Channels);
    soundFrames_ += frames;
    EncodeSoundPackets();
}

void TClipEncoder::EncodeSoundPackets()
{
    const std::size_t packet = static_cast<std::size_t>(audio_.FrameSamples()) * Channels;
    // For example, 960 frames at 48 kHz make 20 ms, so the packets start at 0, 20, 40 and so on.
    const std::int64_t packetMs = audio_.FrameSamples() * 1000LL / audio_.Rate();
    for (; sound_.size() - soundUsed_ >= packet; soundUsed_ += packet) {
        TWebmBlock block;
        block.Track = TWebmBlock::TTrack::Audio;
        block.Milliseconds = soundPackets_++ * packetMs;
        block.Bytes = audio_.Encode(std::span(sound_).subspan(soundUsed_, packet));
        blocks_.push_back(std::move(block));
    }
    // What was encoded goes, now and then, so the buffer stays a packet or two long.
    if (soundUsed_ > (1u << 16)) {
        // The threshold counts samples: 65536 are about 0.68 s of stereo, so the tail is not moved
        // down for every packet.
        sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(soundUsed_));
        soundUsed_ = 0;
    }
}

std::vector<std::uint8_t> TClipEncoder::Finish()
{
    if (pictures_ != plan_.Frames)
        throw std::logic_error("the clip is missing pictures");
    // Silence to the clip's end, and for the encoder's delay, in whole packets; the padding of the
    // last packet is marked to be discarded.
    const std::int64_t wanted = plan_.SoundFrames() + audio_.Delay();
    const std::int64_t size = audio_.FrameSamples();
    // Rounded up to whole packets. With 48000 frames of clip, a delay of 312 and packets of 960,
    // wanted is 48312 and total 48960; the 648 frames over become a DiscardNs of 13,500,000.
    const std::int64_t total = (wanted + size - 1) / size * size;
    sound_.resize(sound_.size() + static_cast<std::size_t>((total - soundFrames_) * Channels), 0);
    soundFrames_ = total;
    EncodeSoundPackets();
    // This must come before the video blocks are added, while the last block is still the last
    // sound packet.
    if (!blocks_.empty() && total > wanted)
        blocks_.back().DiscardNs = (total - wanted) * 1'000'000'000LL / audio_.Rate();

    video_.Finish(videoPackets_);
    for (TEncodedPacket& p : videoPackets_)
        blocks_.push_back({TWebmBlock::TTrack::Video, p.Frame * ClipFrameMilliseconds, p.Key, 0,
                           std::move(p.Bytes)});
    videoPackets_.clear();

    TWebmTracks tracks;
    tracks.VideoCodec = video_.CodecId();
    tracks.Width = ClipWidth;
    tracks.Height = ClipHeight;
    tracks.FramesPerSecond = ClipFramesPerSecond;
    tracks.AudioCodec = audio_.CodecId();
    tracks.AudioRate = audio_.Rate();
    tracks.AudioChannels = Channels;
    tracks.AudioDelayNs = audio_.Delay() * 1'000'000'000LL / audio_.Rate();
    tracks.AudioPrivate = audio_.CodecPrivate();
    return MuxWebm(tracks, blocks_, plan_.Milliseconds());
}
