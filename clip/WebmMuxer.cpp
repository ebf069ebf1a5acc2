/*
 * Builds the file from the inside out: an EBML element states its size ahead of its body, so each
 * body is finished in a buffer of its own before Put wraps it into its parent's. MuxWebm sorts the
 * blocks, cuts them into clusters, works out the cues from the clusters' sizes and joins
 * everything into the segment. The helpers keep no state and only append to the buffer given. The
 * pieces and the finished file are in memory together, so a clip briefly takes several times its
 * size.
 */
#include "clip/WebmMuxer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace {
using TBytes = std::vector<std::uint8_t>;

// Element ids, from the Matroska and WebM element tables.
enum : std::uint32_t {
    // The ids are written here with their length marker bits, so PutId can send them out as they
    // stand.
    EbmlId = 0x1A45DFA3,
    EbmlVersion = 0x4286,
    EbmlReadVersion = 0x42F7,
    EbmlMaxIdLength = 0x42F2,
    EbmlMaxSizeLength = 0x42F3,
    DocType = 0x4282,
    DocTypeVersion = 0x4287,
    DocTypeReadVersion = 0x4285,
    Segment = 0x18538067,
    Info = 0x1549A966,
    TimestampScale = 0x2AD7B1,
    MuxingApp = 0x4D80,
    WritingApp = 0x5741,
    Duration = 0x4489,
    Tracks = 0x1654AE6B,
    TrackEntry = 0xAE,
    TrackNumber = 0xD7,
    TrackUid = 0x73C5,
    TrackType = 0x83,
    CodecId = 0x86,
    CodecPrivate = 0x63A2,
    CodecDelay = 0x56AA,
    SeekPreRoll = 0x56BB,
    DefaultDuration = 0x23E383,
    Video = 0xE0,
    PixelWidth = 0xB0,
    PixelHeight = 0xBA,
    Audio = 0xE1,
    SamplingFrequency = 0xB5,
    Channels = 0x9F,
    Cues = 0x1C53BB6B,
    CuePoint = 0xBB,
    CueTime = 0xB3,
    CueTrackPositions = 0xB7,
    CueTrack = 0xF7,
    CueClusterPosition = 0xF1,
    Cluster = 0x1F43B675,
    Timestamp = 0xE7,
    SimpleBlock = 0xA3,
    BlockGroup = 0xA0,
    Block = 0xA1,
    DiscardPadding = 0x75A2,
};
// Opus's decoder needs 80 ms of sound before a seek's target to settle.
constexpr std::int64_t OpusSeekPreRollNs = 80'000'000;

void PutId(TBytes& out, std::uint32_t id)
{
    // Starts at the highest byte in use: 0x1A45DFA3 is 29 bits wide, so the shift starts at 24 and
    // four bytes go out; 0xAE starts at 0 and gives one.
    for (int shift = (static_cast<int>(std::bit_width(id)) - 1) / 8 * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(id >> shift));
}

// A size as an EBML variable-length integer, as short as it goes (all ones is "unknown").
void PutSize(TBytes& out, std::uint64_t size)
{
    // A size of n bytes carries 7n bits, and the bit above them marks the length. 126 fits in one
    // byte, 0xFE; 127 would become 0xFF, the unknown size, so it takes two, 0x40 0x7F.
    int length = 1;
    while (length < 8 && size >= (std::uint64_t{1} << (7 * length)) - 1)
        ++length;
    const std::uint64_t coded = size | (std::uint64_t{1} << (7 * length));
    for (int i = length - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(coded >> (8 * i)));
}

// The body must not lie in out itself, which may move its memory as it grows.
void Put(TBytes& out, std::uint32_t id, std::span<const std::uint8_t> body)
{
    PutId(out, id);
    PutSize(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

// A big-endian number in `width` bytes (as few as it needs when width is 0).
void PutUint(TBytes& out, std::uint32_t id, std::uint64_t value, int width = 0)
{
    // A value of 0 still takes one byte; 255 takes one and 256 takes two.
    if (width == 0)
        width = std::max(1, static_cast<int>(std::bit_width(value) + 7) / 8);
    TBytes body;
    // With a width given, higher bytes that do not fit are cut off, so the caller must choose one
    // wide enough.
    for (int i = width - 1; i >= 0; --i)
        body.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    Put(out, id, body);
}

void PutFloat(TBytes& out, std::uint32_t id, double value)
{
    // Copied rather than std::bit_cast, which the page's C++ library (LLVM 14's) lacks.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    // Always 8 bytes, the size of a double, even when the leading ones are zero.
    PutUint(out, id, bits, 8);
}

void PutString(TBytes& out, std::uint32_t id, const std::string& text)
{
    Put(out, id, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A block's own header: track number, 16-bit time from the cluster's, flags.
TBytes BlockBody(const TWebmBlock& block, std::int64_t clusterMs, std::uint8_t flags)
{
    // MuxWebm sorts the blocks and limits a cluster's span, so this lies between 0 and 32767. A
    // block at 20020 ms in a cluster from 20000 ms is written as 0x00 0x14.
    const auto offset = static_cast<std::uint16_t>(block.Milliseconds - clusterMs);
    TBytes body(4 + block.Bytes.size());
    // The track number is itself a variable-length integer, and 0x80 marks a single byte: 0x81 for
    // video, 0x82 for audio.
    body[0] = static_cast<std::uint8_t>(0x80 | static_cast<std::uint8_t>(block.Track));
    body[1] = static_cast<std::uint8_t>(offset >> 8);
    body[2] = static_cast<std::uint8_t>(offset);
    body[3] = flags;
    std::copy(block.Bytes.begin(), block.Bytes.end(), body.begin() + 4);
    return body;
}

TBytes TrackEntries(const TWebmTracks& tracks)
{
    TBytes video, videoEntry, audio, audioEntry, all;
    PutUint(video, PixelWidth, static_cast<std::uint64_t>(tracks.Width));
    PutUint(video, PixelHeight, static_cast<std::uint64_t>(tracks.Height));
    // The number must equal TTrack's value, 1 for video and 2 for audio below, since that is how a
    // block names its track.
    PutUint(videoEntry, TrackNumber, 1);
    PutUint(videoEntry, TrackUid, 1);
    PutUint(videoEntry, TrackType, 1);
    PutString(videoEntry, CodecId, tracks.VideoCodec);
    // Nanoseconds a frame: 20,000,000 at 50 frames a second.
    PutUint(videoEntry, DefaultDuration,
            static_cast<std::uint64_t>(1'000'000'000 / tracks.FramesPerSecond));
    Put(videoEntry, Video, video);
    PutFloat(audio, SamplingFrequency, tracks.AudioRate);
    PutUint(audio, Channels, static_cast<std::uint64_t>(tracks.AudioChannels));
    PutUint(audioEntry, TrackNumber, 2);
    PutUint(audioEntry, TrackUid, 2);
    PutUint(audioEntry, TrackType, 2);
    PutString(audioEntry, CodecId, tracks.AudioCodec);
    PutUint(audioEntry, CodecDelay, static_cast<std::uint64_t>(tracks.AudioDelayNs));
    PutUint(audioEntry, SeekPreRoll, OpusSeekPreRollNs);
    Put(audioEntry, CodecPrivate, tracks.AudioPrivate);
    Put(audioEntry, Audio, audio);
    Put(all, TrackEntry, videoEntry);
    Put(all, TrackEntry, audioEntry);
    return all;
}
} // namespace

std::vector<std::uint8_t> MuxWebm(const TWebmTracks& tracks, std::span<const TWebmBlock> blocks,
                                  std::int64_t durationMs)
{
    if (tracks.VideoCodec.empty() || tracks.AudioCodec.empty())
        throw std::invalid_argument("a WebM track without a codec");
    // Pointers are sorted instead of blocks, so the packets' bytes stay where they are.
    std::vector<const TWebmBlock*> order;
    for (const TWebmBlock& b : blocks) {
        if (b.Milliseconds < 0)
            throw std::invalid_argument("a WebM block before the start");
        order.push_back(&b);
    }
    // Video goes first at equal times, so sound that starts with a key frame lands in that frame's
    // new cluster and not at the end of the one before. Being stable, the sort keeps blocks of the
    // same track and time in the order given.
    std::stable_sort(order.begin(), order.end(), [](const TWebmBlock* a, const TWebmBlock* b) {
        return a->Milliseconds != b->Milliseconds ? a->Milliseconds < b->Milliseconds
                                                  : a->Track < b->Track;
    });

    // The clusters first, each with its start time, to know the cues' positions.
    struct TCluster {
        std::int64_t Ms;
        TBytes Bytes;
    };
    std::vector<TCluster> clusters;
    TBytes body;
    // Wraps the blocks gathered so far into the cluster opened last. The first call finds none
    // open and writes nothing.
    auto close = [&] {
        if (!clusters.empty()) {
            TBytes whole;
            Put(whole, Cluster, body);
            clusters.back().Bytes = std::move(whole);
        }
        body.clear();
    };
    for (const TWebmBlock* b : order) {
        const bool videoKey = b->Track == TWebmBlock::TTrack::Video && b->Key;
        // A block's time in its cluster is a signed 16-bit number, hence 32767: in a cluster from
        // 0, a block at 32780 ms starts a new one. Starting at key frames gives the cues points
        // where decoding can begin.
        if (clusters.empty() || videoKey || b->Milliseconds - clusters.back().Ms > 32767) {
            close();
            clusters.push_back({b->Milliseconds, {}});
            // The cluster's time comes ahead of its blocks, whose own times are relative to it.
            PutUint(body, Timestamp, static_cast<std::uint64_t>(b->Milliseconds));
        }
        // A SimpleBlock has no place for the padding, so such a block goes in a group. For
        // 13,500,000 ns, 24 bits wide, the number takes 24 / 8 + 1 = 4 bytes: 00 CD FE 60.
        if (b->DiscardNs > 0) {
            TBytes group;
            Put(group, Block, BlockBody(*b, clusters.back().Ms, 0));
            // A signed number: a byte more where the top bit would read as the sign.
            PutUint(group, DiscardPadding, static_cast<std::uint64_t>(b->DiscardNs),
                    static_cast<int>(std::bit_width(static_cast<std::uint64_t>(b->DiscardNs))) / 8 +
                        1);
            Put(body, BlockGroup, group);
        } else {
            Put(body, SimpleBlock, BlockBody(*b, clusters.back().Ms, b->Key ? 0x80 : 0x00));
        }
    }
    // The last cluster has no later block to close it.
    close();

    TBytes header, info, segment, cues;
    PutUint(header, EbmlVersion, 1);
    PutUint(header, EbmlReadVersion, 1);
    PutUint(header, EbmlMaxIdLength, 4);
    PutUint(header, EbmlMaxSizeLength, 8);
    PutString(header, DocType, "webm");
    PutUint(header, DocTypeVersion, 4);
    PutUint(header, DocTypeReadVersion, 2);
    // One timestamp unit is 1,000,000 ns, which is what lets the clusters, blocks, cues and
    // duration all be written in milliseconds.
    PutUint(info, TimestampScale, 1'000'000);
    PutString(info, MuxingApp, "Volantis");
    PutString(info, WritingApp, "Volantis");
    PutFloat(info, Duration, static_cast<double>(durationMs));
    Put(segment, Info, info);
    Put(segment, Tracks, TrackEntries(tracks));

    // Positions count from the segment's body; written in 8 bytes each, the cues' size does not
    // depend on them.
    auto cuesFor = [&](std::uint64_t firstCluster) {
        TBytes points;
        // Each entry's Bytes hold the whole cluster element, id and size included, so adding their
        // lengths gives the next one's position.
        std::uint64_t at = firstCluster;
        for (const TCluster& c : clusters) {
            TBytes position, point;
            PutUint(position, CueTrack, 1);
            PutUint(position, CueClusterPosition, at, 8);
            PutUint(point, CueTime, static_cast<std::uint64_t>(c.Ms));
            Put(point, CueTrackPositions, position);
            Put(points, CuePoint, point);
            at += c.Bytes.size();
        }
        TBytes all;
        Put(all, Cues, points);
        return all;
    };
    // Measured with a dummy position first, as the clusters' place depends on the cues' length.
    // The segment holds only info and tracks at this point: with 300 bytes of those and 100 of
    // cues, the first cluster is at 400.
    const std::size_t cuesSize = cuesFor(0).size();
    cues = cuesFor(segment.size() + cuesSize);
    segment.insert(segment.end(), cues.begin(), cues.end());
    // The clusters must follow the cues directly and in the order cuesFor walked them, or the
    // positions written would point elsewhere.
    for (const TCluster& c : clusters)
        segment.insert(segment.end(), c.Bytes.begin(), c.Bytes.end());

    TBytes file;
    Put(file, EbmlId, header);
    Put(file, Segment, segment);
    return file;
}
