// The page's Clip button, the program's half: the flight replayed from its first tick on a
// headless set of its own (an offscreen window, the simulated clock, the flight's own input and
// its sound mixed in memory at the clip's 48 kHz by TMixedSoundOutput, as the page's OpenAL has
// no loopback), beside the game the page shows and without presenting anything there. The page
// asks for it a picture at a time (clip.js), so its own frames go on between the steps; each
// picture of the stretch (every fourth tick from its start) comes doubled into 4:2:0 as the
// desktop's clip has it, for the page's video encoder, with the sound of the ticks since.
//
//   clip-start  "FILE\nscript|link\nFROM\nTO[\nSHOWN-FILE\nscript|link]" (FROM, TO empty: the
//               flight's first, last tick; of FILE and SHOWN-FILE the longer flight is taken):
//               "ok\nFRAMES\nVIDEO-BITS-PER-SECOND\nFROM\nTO" or "refused\nwhy"
//   clip-step   "picture\nINDEX\nADDRESS\nBYTES\nSOUND-ADDRESS\nSAMPLES" (the I420 planes, Y, U,
//               V, one after the other, and the sound mixed since the last step, 16-bit pairs at
//               48 kHz; both valid until the next step), "ticking\nTICK" (ticks before the
//               stretch ran), "done\nSOUND-ADDRESS\nSAMPLES" after the stretch's last tick, or
//               "failed\nwhy"
//   clip-room   "BYTES": "ok\nADDRESS" of room for one encoded packet (valid until the next
//               question), or "refused\nwhy"
//   clip-block  "video|audio\nMILLISECONDS\nKEY" (1 or 0): the packet in the room kept for the
//               WebM file: "ok" or "refused\nwhy"
//   clip-mux    "DELAY\nPACKET-SAMPLES" (the sound encoder's delay and packet, in 48 kHz frames),
//               its codec private (Opus' head) in the room: the WebM file as the desktop muxes
//               it (clip/WebmMuxer: the delay skipped by CodecDelay, the last packet's padding
//               past the pictures' end by DiscardPadding), "ok\nADDRESS\nBYTES" (valid until
//               clip-stop), or "refused\nwhy"
//   clip-stop   the replay and its packets dropped (also what a new clip-start does first): "ok"
#include "clip/ClipPlan.h"
#include "clip/DoubledPicture.h"
#include "clip/WebmMuxer.h"
#include "flights/FlightLink.h"
#include "flights/InputScript.h"
#include "flights/PlaybackInput.h"
#include "game/Form1.h"
#include "platform/Application.h"
#include "platform/DXTimer.h"
#include "platform/SoundBackend.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/MixedSoundOutput.h"
#include "platform/headless/SimulatedClock.h"
#include "platform/web/BrowserPage.h"
#include "run/GameRun.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Ticks before the stretch run in one step at most, so a late stretch keeps the page moving.
constexpr int MaxTicksPerStep = 400;

std::string ReadClipFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TInputScript ReadFlight(const std::string& path, const std::string& kind)
{
    const std::string bytes = ReadClipFile(path);
    return TInputScript::Parse(kind == "link" ? DecodeFlightLink(bytes).Recording : bytes);
}

std::optional<std::int64_t> TickOf(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t used = 0;
    std::int64_t tick = 0;
    try {
        tick = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size())
        throw EClipError("'" + text + "' is no tick");
    return tick;
}

// One clip's replay, from clip-start to its last picture.
class TPageClip {
public:
    TPageClip(TInputScript flight, const TClipPlan& plan)
        : plan_(plan), input_(std::move(flight), scripted_),
          sound_(
              TSoundBackendKind::Loopback,
              [] { return std::make_shared<TMixedSoundOutput>(ClipSoundRate); }, ClipSoundRate),
          doubled_(ClipWidth / 2, ClipHeight / 2)
    {
        TPlatform platform;
        platform.Window = &window_;
        platform.Clock = &clock_;
        platform.Input = &input_;
        platform.Sound = &sound_;
        application_ = std::make_unique<TApplication>(platform);
        form_ = StartVolantis(*application_, [this](TForm1& form) {
            input_.HoldTick(1);
            form.DXTimer->AfterTimer = [this] { AfterTick(); };
        });
        if (!form_)
            throw EClipError("the game did not start");
    }
    ~TPageClip()
    {
        // The form goes before the application and the window it runs on.
        form_.reset();
    }

    std::string Step()
    {
        handed_.clear();
        if (tick_ == plan_.To && !pictureReady_)
            return "done\n" + HandSound();
        for (int i = 0; i < MaxTicksPerStep && !pictureReady_ && tick_ < plan_.To; ++i) {
            const std::int64_t before = tick_;
            application_->RunFrame(1);
            if (failure_)
                std::rethrow_exception(failure_);
            if (tick_ == before && application_->Terminated())
                throw EClipError("the game ended at tick " + std::to_string(tick_) +
                                 ", before the clip's end");
        }
        if (!pictureReady_)
            return tick_ == plan_.To ? "done\n" + HandSound() : "ticking\n" + std::to_string(tick_);
        pictureReady_ = false;
        const TI420Picture picture = doubled_.Picture();
        planes_.resize(picture.Y.size() + picture.U.size() + picture.V.size());
        std::uint8_t* to = planes_.data();
        for (const auto plane : {picture.Y, picture.U, picture.V})
            to = std::copy(plane.begin(), plane.end(), to);
        return "picture\n" + std::to_string(frame_++) + "\n" +
               std::to_string(reinterpret_cast<std::uintptr_t>(planes_.data())) + "\n" +
               std::to_string(planes_.size()) + "\n" + HandSound();
    }

private:
    // Runs inside the game's timer, which must not be thrown through: a failure waits for Step.
    void AfterTick()
    {
        ++tick_;
        input_.HoldTick(tick_ + 1);
        // Every tick's share of the sound is mixed, those before the stretch too, so the mixer
        // stands where the desktop's does when the stretch begins.
        sound_.Render(ClipSoundFramesPerTick);
        const std::vector<std::int16_t> mixed = sound_.TakeCaptured();
        if (tick_ >= plan_.From && tick_ <= plan_.To)
            pendingSound_.insert(pendingSound_.end(), mixed.begin(), mixed.end());
        if (failure_ || tick_ < plan_.From || tick_ > plan_.To ||
            (tick_ - plan_.From) % ClipTicksPerFrame != 0)
            return;
        try {
            doubled_.Draw(window_.Picture());
            pictureReady_ = true;
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    // The sound mixed since the last step, handed to the page as "ADDRESS\nSAMPLES" (16-bit
    // left/right pairs at 48 kHz), valid until the next step.
    std::string HandSound()
    {
        handed_.swap(pendingSound_);
        pendingSound_.clear();
        return std::to_string(reinterpret_cast<std::uintptr_t>(handed_.data())) + "\n" +
               std::to_string(handed_.size());
    }

    TClipPlan plan_;
    THeadlessWindow window_{32};
    TSimulatedClock clock_{0, 5};
    THeadlessInput scripted_;
    TPlaybackInput input_;
    TSoundBackend sound_;
    std::unique_ptr<TApplication> application_;
    std::unique_ptr<TForm1> form_;
    TDoubledPicture doubled_;
    std::vector<std::uint8_t> planes_;
    std::vector<std::int16_t> pendingSound_, handed_;
    std::int64_t tick_ = 0, frame_ = 0;
    bool pictureReady_ = false;
    std::exception_ptr failure_;
};

std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::unique_ptr<TPageClip>& Clip()
{
    static std::unique_ptr<TPageClip> clip;
    return clip;
}

// The encoded packets of the clip being made, muxed once the encoders are done.
struct TPageClipPackets {
    TClipPlan Plan;
    std::vector<std::uint8_t> Room;
    std::vector<TWebmBlock> Blocks;
    std::int64_t Bytes = 0, AudioBlocks = 0;
    std::vector<std::uint8_t> File;
};

std::unique_ptr<TPageClipPackets>& Packets()
{
    static std::unique_ptr<TPageClipPackets> packets;
    return packets;
}

std::int64_t NumberOf(const std::string& text)
{
    const std::optional<std::int64_t> n = TickOf(text);
    if (!n || *n < 0)
        throw EClipError("'" + text + "' is no count");
    return *n;
}

std::string Muxed(std::string_view text)
{
    TPageClipPackets& p = *Packets();
    std::vector<std::string> lines = Lines(text);
    lines.resize(std::max<std::size_t>(lines.size(), 2));
    const std::int64_t delay = NumberOf(lines[0]), packet = NumberOf(lines[1]);
    // The sound played is exactly the pictures' length: the encoder's delay is skipped at the
    // start and what its last packet holds past the end is discarded.
    const std::int64_t wanted = p.Plan.SoundFrames() + delay, total = p.AudioBlocks * packet;
    if (total > wanted) {
        for (auto b = p.Blocks.rbegin(); b != p.Blocks.rend(); ++b) {
            if (b->Track == TWebmBlock::TTrack::Audio) {
                b->DiscardNs = (total - wanted) * 1'000'000'000LL / ClipSoundRate;
                break;
            }
        }
    }
    TWebmTracks tracks;
    tracks.VideoCodec = "V_VP9";
    tracks.Width = ClipWidth;
    tracks.Height = ClipHeight;
    tracks.FramesPerSecond = ClipFramesPerSecond;
    tracks.AudioCodec = "A_OPUS";
    tracks.AudioRate = ClipSoundRate;
    tracks.AudioDelayNs = delay * 1'000'000'000LL / ClipSoundRate;
    tracks.AudioPrivate = p.Room;
    p.File = MuxWebm(tracks, p.Blocks, p.Plan.Milliseconds());
    p.Blocks.clear();
    return "ok\n" + std::to_string(reinterpret_cast<std::uintptr_t>(p.File.data())) + "\n" +
           std::to_string(p.File.size());
}

[[maybe_unused]] const bool ClipQuestions = [] {
    OfferPageQuestion("clip-start", [](std::string_view text) {
        Clip().reset();
        Packets().reset();
        try {
            std::vector<std::string> lines = Lines(text);
            lines.resize(std::max<std::size_t>(lines.size(), 6));
            TInputScript flight = ReadFlight(lines[0], lines[1]);
            // A flight the page was showing, of which the flight so far is only the start until
            // the viewer flies on: the longer of the two.
            if (!lines[4].empty()) {
                TInputScript shown = ReadFlight(lines[4], lines[5]);
                if (shown.LastTick() > flight.LastTick())
                    flight = std::move(shown);
            }
            const TClipPlan plan = PlanClip(flight.LastTick(), TickOf(lines[2]), TickOf(lines[3]));
            Clip() = std::make_unique<TPageClip>(std::move(flight), plan);
            Packets() = std::make_unique<TPageClipPackets>();
            Packets()->Plan = plan;
            return "ok\n" + std::to_string(plan.Frames) + "\n" +
                   std::to_string(plan.VideoBitsPerSecond) + "\n" + std::to_string(plan.From) +
                   "\n" + std::to_string(plan.To);
        } catch (const std::exception& e) {
            Clip().reset();
            return "refused\n" + std::string(e.what());
        }
    });
    OfferPageQuestion("clip-step", [](std::string_view) -> std::string {
        if (!Clip())
            return "failed\nno clip is being made";
        try {
            return Clip()->Step();
        } catch (const std::exception& e) {
            Clip().reset();
            return "failed\n" + std::string(e.what());
        }
    });
    OfferPageQuestion("clip-stop", [](std::string_view) -> std::string {
        Clip().reset();
        Packets().reset();
        return "ok";
    });
    OfferPageQuestion("clip-room", [](std::string_view text) -> std::string {
        try {
            const std::int64_t bytes = NumberOf(std::string(text));
            if (!Packets())
                return "refused\nno clip is being made";
            // No packet, nor all of them, is larger than the file may be.
            if (Packets()->Bytes + bytes > MaxClipBytes * 2)
                return "refused\nthe clip's packets are larger than the clip may be";
            Packets()->Room.assign(static_cast<std::size_t>(bytes), 0);
            return "ok\n" +
                   std::to_string(reinterpret_cast<std::uintptr_t>(Packets()->Room.data()));
        } catch (const std::exception& e) {
            return "refused\n" + std::string(e.what());
        }
    });
    OfferPageQuestion("clip-block", [](std::string_view text) -> std::string {
        if (!Packets())
            return "refused\nno clip is being made";
        try {
            std::vector<std::string> lines = Lines(text);
            lines.resize(std::max<std::size_t>(lines.size(), 3));
            TWebmBlock block;
            block.Track =
                lines[0] == "audio" ? TWebmBlock::TTrack::Audio : TWebmBlock::TTrack::Video;
            block.Milliseconds = NumberOf(lines[1]);
            block.Key = lines[2] == "1";
            block.Bytes = std::move(Packets()->Room);
            Packets()->Room.clear();
            Packets()->Bytes += static_cast<std::int64_t>(block.Bytes.size());
            Packets()->AudioBlocks += block.Track == TWebmBlock::TTrack::Audio;
            Packets()->Blocks.push_back(std::move(block));
            return "ok";
        } catch (const std::exception& e) {
            return "refused\n" + std::string(e.what());
        }
    });
    OfferPageQuestion("clip-mux", [](std::string_view text) -> std::string {
        if (!Packets())
            return "refused\nno clip is being made";
        try {
            return Muxed(text);
        } catch (const std::exception& e) {
            return "refused\n" + std::string(e.what());
        }
    });
    return true;
}();
} // namespace
