// volantis-replay: the game's own form, components and tick on the headless backends, driven by
// a simulated clock that moves one timer interval per idle call, so that every idle call ticks.
#include "game/Form1.h"
#include "game/GameRun.h"
#include "game/InputScript.h"
#include "game/Trace.h"
#include "platform/Application.h"
#include "platform/GlyphSource.h"
#include "platform/SoundBackend.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"
#include "platform/openal/OpenAlSoundBackend.h"
#include "tools/png/PngWriter.h"
#include "tools/replay/AudioFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {
struct Options {
    std::int64_t Ticks = 0;
    std::optional<std::string> InputFile, TraceFile, AudioFile, HashFile;
    std::set<std::int64_t> MemoryAt;
    std::map<std::int64_t, std::string> Frames;
    int Depth = 32;
};

[[noreturn]] void Usage(const std::string& problem)
{
    std::cerr << "volantis-replay: " << problem << "\n"
              << "usage: volantis-replay --ticks N [--input FILE] [--trace FILE]"
                 " [--frame T=FILE.png]... [--depth 16|24|32] [--audio FILE.wav]\n"
                 "       [--hashes FILE] [--memory-at T[,T...]]\n";
    std::exit(2);
}

std::int64_t ParseCount(const std::string& s, const char* what)
{
    try {
        std::size_t used = 0;
        const long long v = std::stoll(s, &used);
        if (used == s.size() && v >= 0)
            return v;
    } catch (const std::exception&) {
    }
    Usage(std::string("bad ") + what + " '" + s + "'");
}

Options ParseOptions(int argc, char** argv)
{
    Options o;
    bool haveTicks = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--ticks") {
            o.Ticks = ParseCount(value(), "tick count");
            haveTicks = true;
        } else if (arg == "--input") {
            o.InputFile = value();
        } else if (arg == "--trace") {
            o.TraceFile = value();
        } else if (arg == "--hashes") {
            o.HashFile = value();
        } else if (arg == "--memory-at") {
            std::stringstream list(value());
            for (std::string t; std::getline(list, t, ',');)
                o.MemoryAt.insert(ParseCount(t, "memory tick"));
        } else if (arg == "--audio") {
            o.AudioFile = value();
        } else if (arg == "--frame") {
            const std::string v = value();
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq + 1 == v.size())
                Usage("--frame wants T=FILE.png");
            o.Frames[ParseCount(v.substr(0, eq), "frame tick")] = v.substr(eq + 1);
        } else if (arg == "--depth") {
            const std::string v = value();
            if (v != "16" && v != "24" && v != "32")
                Usage("--depth is 16, 24 or 32");
            o.Depth = std::stoi(v);
        } else {
            Usage("unknown argument '" + arg + "'");
        }
    }
    if (!haveTicks)
        Usage("--ticks is required");
    return o;
}

// FNV-1a over 64-bit words (and the tail bytes): a quick, stable fingerprint of a frame.
std::string FrameHash(const std::vector<std::uint8_t>& frame)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::size_t i = 0;
    for (; i + 8 <= frame.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, frame.data() + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
    }
    for (; i < frame.size(); ++i)
        h = (h ^ frame[i]) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The process's peak resident memory so far, from the kernel's own account.
long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    TInputScript script;
    std::unique_ptr<std::ofstream> trace, hashes;
    std::int32_t maxSprites = 0;
    std::unique_ptr<TAudioFile> audio;
    try {
        if (options.AudioFile)
            audio =
                std::make_unique<TAudioFile>(*options.AudioFile, TSoundBackend::LoopbackRate, 2);
        if (options.InputFile)
            script = TInputScript::Parse(ReadFile(*options.InputFile));
        if (options.HashFile) {
            hashes = std::make_unique<std::ofstream>(*options.HashFile);
            if (!*hashes)
                throw std::runtime_error("cannot write " + *options.HashFile);
            *hashes << "tick,frame_hash\n";
        }
        if (options.TraceFile) {
            trace = std::make_unique<std::ofstream>(*options.TraceFile);
            if (!*trace)
                throw std::runtime_error("cannot write " + *options.TraceFile);
            *trace << TraceHeader() << '\n';
        }
    } catch (const std::exception& e) {
        Usage(e.what());
    }

    THeadlessWindow window(options.Depth);
    TSimulatedClock clock(0, 5);
    THeadlessInput input;
    TPlatform platform;
    platform.Window = &window;
    platform.Clock = &clock;
    platform.Input = &input;
    // With --audio the mix is rendered to memory, 5 ms per tick; without it no sound device opens.
    const std::unique_ptr<TSoundBackend> sound =
        audio ? CreateLoopbackSoundBackend() : TSoundBackend::CreateNone();
    platform.Sound = sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    // What the script holds during a tick is in place before that tick reads it.
    auto holdInputOf = [&](std::int64_t t) {
        const TInputScript::TTickInput held = script.At(t);
        input.SetKeys(held.Keys);
        input.SetStick(held.StickX, held.StickY);
        input.SetButtons(held.Buttons);
    };
    TApplication application(platform);

    std::int64_t tick = 0;
    int exitCode = 0;
    const auto started = std::chrono::steady_clock::now();
    const int code = RunVolantis(application, [&](TForm1& form) {
        if (options.Ticks == 0)
            window.PushEvent({TWindowEvent::Kind::KeyDown, 27, 0});
        holdInputOf(1);
        form.DXTimer->AfterTimer = [&] {
            ++tick;
            holdInputOf(tick + 1);
            if (trace)
                *trace << TraceRow(form, tick) << '\n';
            if (hashes)
                *hashes << tick << ',' << FrameHash(window.Frame()) << '\n';
            const std::int32_t sprites = form.DXSpriteEngine->Engine().SpriteCount();
            maxSprites = std::max(maxSprites, sprites);
            if (options.MemoryAt.contains(tick))
                std::printf("tick=%lld peak_rss_kib=%ld sprite_count=%d max_sprite_count=%d\n",
                            static_cast<long long>(tick), PeakResidentKiB(), sprites, maxSprites);
            if (audio) {
                sound->Render(FramesForTick(tick, TSoundBackend::LoopbackRate));
                try {
                    audio->Append(sound->TakeCaptured());
                } catch (const std::exception& e) {
                    std::cerr << "volantis-replay: " << e.what() << '\n';
                    exitCode = 1;
                    audio.reset();
                }
            }
            if (auto f = options.Frames.find(tick); f != options.Frames.end()) {
                try {
                    SavePng(f->second, window.FrameWidth(), window.FrameHeight(),
                            window.FrameRGB());
                } catch (const std::exception& e) {
                    std::cerr << "volantis-replay: " << e.what() << '\n';
                    exitCode = 1;
                }
            }
            if (tick == options.Ticks)
                window.PushEvent({TWindowEvent::Kind::KeyDown, 27, 0});
        };
    });
    if (code != 0)
        return code;
    if (audio) {
        try {
            audio->Close();
        } catch (const std::exception& e) {
            std::cerr << "volantis-replay: " << e.what() << '\n';
            exitCode = 1;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("ticks=%lld seconds=%.3f ticks_per_second=%.0f\n", static_cast<long long>(tick),
                seconds, seconds > 0 ? static_cast<double>(tick) / seconds : 0.0);
    return exitCode;
}
