#include "EbmlReader.h"
#include "clip/FlightClip.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
// A video encoder whose packets are as large as its bit rate asks, times Overshoot, and that
// counts the pictures it was given; a sound encoder of one byte a packet.
struct TCounts {
    int Encoders = 0;
    std::vector<int> Rates;
    std::int64_t Pictures = 0;
    std::vector<std::uint64_t> FirstPictures; // a hash of each of the first encoder's
    std::int64_t SoundPackets = 0;
    bool SoundHeard = false;
};

class TSizedVideo final : public TVideoEncoder {
public:
    TSizedVideo(const TVideoEncoderSettings& s, TCounts& counts, double overshoot)
        : bytes_(static_cast<std::size_t>(s.BitsPerSecond / 8 / s.FramesPerSecond * overshoot)),
          counts_(counts)
    {
        ++counts_.Encoders;
        counts_.Rates.push_back(s.BitsPerSecond);
    }
    const char* CodecId() const override { return "V_FAKE"; }
    void Encode(const TI420Picture& p, std::vector<TEncodedPacket>& out) override
    {
        ++counts_.Pictures;
        if (counts_.Encoders == 1) {
            std::uint64_t hash = 14695981039346656037ull;
            for (std::uint8_t v : p.Y)
                hash = (hash ^ v) * 1099511628211ull;
            counts_.FirstPictures.push_back(hash);
        }
        out.push_back({std::vector<std::uint8_t>(bytes_), frame_, frame_ == 0});
        ++frame_;
    }
    void Finish(std::vector<TEncodedPacket>&) override {}

private:
    std::size_t bytes_;
    TCounts& counts_;
    std::int64_t frame_ = 0;
};

class TTinyAudio final : public TAudioEncoder {
public:
    explicit TTinyAudio(TCounts& counts) : counts_(counts) {}
    const char* CodecId() const override { return "A_FAKE"; }
    int Rate() const override { return 48000; }
    int FrameSamples() const override { return 960; }
    int Delay() const override { return 0; }
    std::vector<std::uint8_t> CodecPrivate() const override { return {}; }
    std::vector<std::uint8_t> Encode(std::span<const std::int16_t> s) override
    {
        ++counts_.SoundPackets;
        for (std::int16_t v : s)
            counts_.SoundHeard = counts_.SoundHeard || v != 0;
        return {1};
    }

private:
    TCounts& counts_;
};

TClipCodecs Codecs(TCounts& counts, double overshoot)
{
    return {[&counts, overshoot](const TVideoEncoderSettings& s) {
                return std::make_unique<TSizedVideo>(s, counts, overshoot);
            },
            [&counts](int) { return std::make_unique<TTinyAudio>(counts); }, 1};
}

// Ten seconds turning and firing: the picture changes from frame to frame, the gun sounds.
const TInputScript Flight = TInputScript::Parse("1-2000 39,32\n");
} // namespace

TEST(FlightClip, TheStretchsPicturesAndSoundGoToTheEncoders)
{
    TCounts whole, stretch;
    const TClipPlan plan = PlanClip(Flight.LastTick(), {}, {});
    RenderFlightClip(Flight, plan, Codecs(whole, 0.5));
    EXPECT_EQ(whole.Encoders, 1);
    EXPECT_EQ(whole.Pictures, 500);
    EXPECT_EQ(whole.SoundPackets, 500);
    EXPECT_TRUE(whole.SoundHeard);

    // Ticks 801 to 1200: the whole flight's frames 200 to 299, whatever came before.
    std::int64_t told = 0;
    RenderFlightClip(Flight, PlanClip(Flight.LastTick(), 801, 1200), Codecs(stretch, 0.5),
                     [&](std::int64_t done, std::int64_t total) {
                         EXPECT_EQ(done, ++told);
                         EXPECT_EQ(total, 100);
                     });
    EXPECT_EQ(told, 100);
    ASSERT_EQ(stretch.FirstPictures.size(), 100u);
    EXPECT_EQ(stretch.FirstPictures, std::vector<std::uint64_t>(whole.FirstPictures.begin() + 200,
                                                                whole.FirstPictures.begin() + 300));
    EXPECT_NE(whole.FirstPictures[200], whole.FirstPictures[201]); // the pictures move
}

TEST(FlightClip, AClipOverItsSizeIsMadeAgainSmallerOrRefused)
{
    // At 2.5 times what it is asked the encoder overshoots; the second try's rate is lower and
    // fits. One that overshoots without end is refused after three tries.
    TCounts over, never;
    const TClipPlan plan = PlanClip(Flight.LastTick(), {}, {});
    ASSERT_EQ(plan.VideoBitsPerSecond, MaxClipVideoBitsPerSecond);
    const std::vector<std::uint8_t> clip = RenderFlightClip(Flight, plan, Codecs(over, 2.5 * 1.7));
    EXPECT_LE(static_cast<std::int64_t>(clip.size()), MaxClipBytes);
    ASSERT_EQ(over.Encoders, 2);
    EXPECT_LT(over.Rates[1], over.Rates[0]);
    try {
        TClipCodecs codecs = Codecs(never, 0);
        codecs.Video = [&never](const TVideoEncoderSettings& s) {
            return std::make_unique<TSizedVideo>(s, never, 8.0e6 / s.BitsPerSecond); // 10 MB
        };
        RenderFlightClip(Flight, plan, codecs);
        ADD_FAILURE() << "an endless overshoot gave a clip";
    } catch (const EClipError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than it may be"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(never.Encoders, 3);
}

TEST(FlightClip, CancelStopsBetweenTicks)
{
    TCounts counts;
    int asked = 0;
    EXPECT_THROW(RenderFlightClip(Flight, PlanClip(Flight.LastTick(), {}, {}), Codecs(counts, 0.5),
                                  {}, [&] { return ++asked == 40; }),
                 EClipCancelled);
    EXPECT_EQ(asked, 40);
    EXPECT_EQ(counts.Pictures, 10);
}
