/*
 * Wraps one libopus encoder that turns fixed blocks of interleaved 16-bit stereo samples into one
 * packet each. The constructor creates the encoder, sets its bit rate and reads its lookahead,
 * which Delay and CodecPrivate then report. Blocks must be encoded in stream order, since libopus
 * carries state from one packet to the next. Library errors become std::runtime_error in Fail.
 */
#include "platform/codecs/ClipCodecs.h"

#include <opus.h>
#include <stdexcept>
#include <string>

namespace {
constexpr int OpusRate = 48000;
constexpr int Channels = 2;
constexpr int PacketSamples = OpusRate / 50; // 20 ms, one video frame of the clip
// The largest packet libopus makes is 1275 bytes a frame; room for it.
constexpr int MaxPacketBytes = 4000;

class TOpusEncoder final : public TAudioEncoder {
public:
    explicit TOpusEncoder(int bitsPerSecond)
    {
        int error = OPUS_OK;
        encoder_ = opus_encoder_create(OpusRate, Channels, OPUS_APPLICATION_AUDIO, &error);
        if (!encoder_ || error != OPUS_OK)
            Fail("cannot start", error);
        Check(opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitsPerSecond)), "bit rate");
        Check(opus_encoder_ctl(encoder_, OPUS_GET_LOOKAHEAD(&delay_)), "delay");
    }
    ~TOpusEncoder() override { opus_encoder_destroy(encoder_); }
    // A copy would share encoder_ and destroy it a second time.
    TOpusEncoder(const TOpusEncoder&) = delete;
    TOpusEncoder& operator=(const TOpusEncoder&) = delete;

    const char* CodecId() const override { return "A_OPUS"; }
    int Rate() const override { return OpusRate; }
    int FrameSamples() const override { return PacketSamples; }
    int Delay() const override { return delay_; }

    // The identification header of Ogg Opus, which WebM takes as the codec's private data:
    // version 1, the channels, the frames to skip, the input rate, no gain, family 0 (stereo).
    std::vector<std::uint8_t> CodecPrivate() const override
    {
        std::vector<std::uint8_t> head{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, Channels};
        // Appends the low bytes of v, least significant first: 48000 (0xBB80) in four bytes
        // becomes 80 BB 00 00.
        auto put = [&](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                head.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put(static_cast<std::uint32_t>(delay_), 2);
        put(OpusRate, 4);
        put(0, 2);
        head.push_back(0);
        return head;
    }

    std::vector<std::uint8_t> Encode(std::span<const std::int16_t> samples) override
    {
        // The span counts both channels, 960 * 2 = 1920 values. opus_encode is told only 960 per
        // channel, so it would read past the end of a shorter span.
        if (samples.size() != static_cast<std::size_t>(PacketSamples * Channels))
            throw std::runtime_error("Opus encoder: a packet of another length");
        std::vector<std::uint8_t> packet(MaxPacketBytes);
        const opus_int32 n =
            opus_encode(encoder_, samples.data(), PacketSamples, packet.data(), MaxPacketBytes);
        if (n < 0)
            Fail("cannot encode", n);
        // Here n is the number of bytes written, so the spare room is cut off.
        packet.resize(static_cast<std::size_t>(n));
        return packet;
    }

private:
    void Check(int result, const char* what)
    {
        if (result != OPUS_OK)
            Fail(what, result);
    }
    [[noreturn]] static void Fail(const char* what, int error)
    {
        throw std::runtime_error(std::string("Opus encoder: ") + what + ": " +
                                 opus_strerror(error));
    }

    OpusEncoder* encoder_ = nullptr;
    // In samples per channel at 48 kHz, the unit the header's skip field uses, so it needs no
    // conversion.
    opus_int32 delay_ = 0;
};
} // namespace

std::unique_ptr<TAudioEncoder> CreateOpusEncoder(int bitsPerSecond)
{
    return std::make_unique<TOpusEncoder>(bitsPerSecond);
}
