// volantis-replay: the game's own form, components and tick on the headless backends, driven by
// a simulated clock that moves one timer interval per idle call, so that every idle call ticks.
#include "core/FrameHash.h"
#include "files/InputScriptFile.h"
#include "files/OutputFile.h"
#include "files/clip/ClipCommand.h"
#include "flights/InputScript.h"
#include "flights/Trace.h"
#include "flights/UnseenTicks.h"
#include "game/Form1.h"
#include "platform/Application.h"
#include "platform/FileSystem.h"
#include "platform/ProgramArguments.h"
#include "platform/headless/HeadlessPlatform.h"
#include "run/GameRun.h"
#include "tools/png/PngWriter.h"
#include "tools/replay/AudioFile.h"

#include <algorithm>
#include <cerrno>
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
#include <vector>

namespace {
struct Options {
    std::int64_t Ticks = 0;
    std::optional<std::string> InputFile, TraceFile, AudioFile, HashFile;
    std::set<std::int64_t> MemoryAt;
    std::map<std::int64_t, std::string> Frames;
    int Depth = 32;
    int AudioRate = TSoundBackend::LoopbackRate;
    std::optional<TClipRequest> Clip;
    // --from: the ticks up to it run unseen, the run starts at that moment (with --clip: its
    // first frame); --to goes with --clip alone.
    std::optional<std::int64_t> From, To;
};

[[noreturn]] void Usage(const std::string& problem)
{
    std::cerr
        << "volantis-replay: " << problem << "\n"
        << "usage: volantis-replay --ticks N [--input FILE|LINK|-] [--from TICK] [--trace FILE]"
           " [--frame T=FILE.png]... [--depth 16|24|32] [--audio FILE.wav]\n"
           "       [--audio-rate 44100|48000] [--hashes FILE] [--memory-at T[,T...]]\n"
           "       volantis-replay --clip FILE|LINK OUT [--from TICK] [--to TICK]\n";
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

Options ParseOptions(const std::vector<std::string>& args)
{
    Options o;
    bool haveTicks = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                Usage(arg + " needs a value");
            return args[++i];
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
        } else if (arg == "--audio-rate") {
            // 48000: the mix as a clip's sound is made, to hold the clip against.
            const std::string v = value();
            if (v != "44100" && v != "48000")
                Usage("--audio-rate is 44100 or 48000");
            o.AudioRate = std::stoi(v);
        } else if (arg == "--clip") {
            const std::string flight = value();
            o.Clip = TClipRequest{flight, value(), std::nullopt, std::nullopt};
        } else if (arg == "--from" || arg == "--to") {
            (arg == "--from" ? o.From : o.To) = ParseCount(value(), "tick");
        } else if (arg == "--depth") {
            const std::string v = value();
            if (v != "16" && v != "24" && v != "32")
                Usage("--depth is 16, 24 or 32");
            o.Depth = std::stoi(v);
        } else {
            Usage("unknown argument '" + arg + "'");
        }
    }
    if (o.Clip) {
        if (args.size() != 3u + 2u * (o.From.has_value() + o.To.has_value()))
            Usage("--clip goes alone, or with --from and --to");
        o.Clip->From = o.From;
        o.Clip->To = o.To;
        return o;
    }
    if (o.To)
        Usage("--to goes with --clip");
    if (!haveTicks)
        Usage("--ticks is required");
    return o;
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

[[noreturn]] void Refused(const std::string& problem, int exitCode)
{
    std::cerr << "volantis-replay: " << problem << '\n';
    std::exit(exitCode);
}

// The files a run reads and writes, all opened before it starts, so that a bad path stops the
// replay at once.
struct TRunFiles {
    TInputScript Script;
    std::unique_ptr<TOutputFile> Trace, Hashes;
    std::unique_ptr<TAudioFile> Audio;
};

// A table that is written row by row as the run goes, its header first.
std::unique_ptr<TOutputFile> OpenTable(const std::string& path, std::string_view header)
{
    auto table = std::make_unique<TOutputFile>(path);
    table->Add(std::string(header) + '\n');
    return table;
}

// The flight first: one that cannot be read is told (exit code 2, as a wrong option) before any
// file is made or emptied; a file that cannot be made ends the run as a refused write does.
TRunFiles OpenRunFiles(const Options& options)
{
    TRunFiles files;
    if (options.InputFile) {
        try {
            files.Script = ReadRecordedFlight(*options.InputFile);
        } catch (const std::exception& e) {
            Refused(e.what(), 2);
        }
    }
    try {
        if (options.AudioFile)
            files.Audio = std::make_unique<TAudioFile>(*options.AudioFile, options.AudioRate, 2);
        if (options.HashFile)
            files.Hashes = OpenTable(*options.HashFile, "tick,frame_hash");
        if (options.TraceFile)
            files.Trace = OpenTable(*options.TraceFile, TraceHeader());
    } catch (const std::exception& e) {
        Refused(e.what(), 1);
    }
    return files;
}

// What the script holds during a tick, in place before that tick reads it.
// run is where the tick before was found: the next is found there or in the run after.
void HoldInputOf(const TInputScript& script, std::size_t& run, THeadlessInput& input,
                 std::int64_t tick)
{
    const TInputScript::TTickInput held = script.At(tick, run);
    input.SetKeys(held.Keys);
    input.SetStick(held.StickX, held.StickY);
    input.SetButtons(held.Buttons);
}

void PressEscape(THeadlessWindow& window)
{
    window.PushEvent({TWindowEvent::Kind::KeyDown, 27, 0});
}

// Everything the run records after each tick: trace and hash rows, memory figures, the tick's
// sound and frames as PNG files. The first write a file refuses is told, naming the file, and
// makes the exit code 1; that file is written no more (a picture cut short is removed) and the
// run goes on.
class TTickRecorder {
public:
    TTickRecorder(const Options& options, TRunFiles& files, THeadlessPlatform& headless)
        : options_(options), files_(files), headless_(headless)
    {
    }

    void Record(const TForm1& form, std::int64_t tick)
    {
        if (files_.Trace)
            Write(files_.Trace, TraceRow(form, tick) + '\n');
        if (files_.Hashes)
            Write(files_.Hashes,
                  std::to_string(tick) + ',' + FrameHash(headless_.Window.Frame()) + '\n');
        RecordMemory(form, tick);
        if (files_.Audio)
            RecordSound(tick);
        if (auto f = options_.Frames.find(tick); f != options_.Frames.end())
            RecordFrame(f->second);
    }

    // Writes what the tables keep and closes the sound file, which writes its sizes.
    void Finish()
    {
        for (std::unique_ptr<TOutputFile>* table : {&files_.Trace, &files_.Hashes})
            if (*table && !(*table)->Close())
                Tell((*table)->Error());
        if (files_.Audio)
            Report([&] { files_.Audio->Close(); });
    }

    // Standard output (the figures of --memory-at and the summary) refused is told too.
    void FinishStandardOutput()
    {
        if (std::fflush(stdout) != 0)
            Tell(std::string("cannot write standard output: ") + std::strerror(errno));
        else if (std::ferror(stdout))
            Tell("cannot write standard output: a write was refused");
    }

    int ExitCode() const { return exitCode_; }

private:
    void RecordMemory(const TForm1& form, std::int64_t tick)
    {
        const std::int32_t sprites = form.DXSpriteEngine->Engine().SpriteCount();
        maxSprites_ = std::max(maxSprites_, sprites);
        if (options_.MemoryAt.contains(tick))
            std::printf("tick=%lld peak_rss_kib=%ld sprite_count=%d max_sprite_count=%d\n",
                        static_cast<long long>(tick), PeakResidentKiB(), sprites, maxSprites_);
    }

    // The tick's share of the mix, rendered on the loopback; a write error ends the sound file.
    void RecordSound(std::int64_t tick)
    {
        TSoundBackend& sound = *headless_.Sound;
        sound.Render(FramesForTick(tick, sound.Rate()));
        if (!Report([&] { files_.Audio->Append(sound.TakeCaptured()); }))
            files_.Audio.reset();
    }

    void RecordFrame(const std::string& path)
    {
        const THeadlessWindow& window = headless_.Window;
        std::vector<std::uint8_t> png;
        try {
            png = EncodePng(window.FrameWidth(), window.FrameHeight(), window.FrameRGB());
        } catch (const std::exception& e) {
            Tell("cannot write " + path + ": " + e.what());
            return;
        }
        try {
            TOutputFile file(path);
            if (!file.Add({reinterpret_cast<const char*>(png.data()), png.size()}) ||
                !file.Close()) {
                Tell(file.Error());
                file.Remove();
            }
        } catch (const std::exception& e) {
            Tell(e.what());
        }
    }

    // A row for a table; the table is given up at its first refused write.
    void Write(std::unique_ptr<TOutputFile>& table, std::string_view row)
    {
        if (!table->Add(row)) {
            Tell(table->Error());
            table.reset();
        }
    }

    void Tell(const std::string& problem)
    {
        std::cerr << "volantis-replay: " << problem << '\n';
        exitCode_ = 1;
    }

    // Runs a write; false (told, exit code 1) when it fails.
    template <class Write> bool Report(const Write& write)
    {
        try {
            write();
            return true;
        } catch (const std::exception& e) {
            Tell(e.what());
            return false;
        }
    }

    const Options& options_;
    TRunFiles& files_;
    THeadlessPlatform& headless_;
    std::int32_t maxSprites_ = 0;
    int exitCode_ = 0;
};

void PrintSpeed(std::int64_t ticks, std::chrono::steady_clock::time_point started)
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("ticks=%lld seconds=%.3f ticks_per_second=%.0f\n", static_cast<long long>(ticks),
                seconds, seconds > 0 ? static_cast<double>(ticks) / seconds : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    // UTF-8 on every system: Windows' own narrow arguments are in its code page.
    const Options options = ParseOptions(ProgramArguments(argc, argv));
    if (options.Clip)
        return MakeClipFile(*options.Clip, "volantis-replay", std::cerr,
                            IsTerminal(StandardError()));
    TRunFiles files = OpenRunFiles(options);
    const std::int64_t from = options.From.value_or(0);
    if (from > files.Script.LastTick())
        Usage("--from " + std::to_string(from) + " is past the flight's last tick, " +
              std::to_string(files.Script.LastTick()));

    // Every idle call moves the clock one timer interval, so every idle call ticks. With --audio
    // the mix is rendered to memory, 5 ms per tick; without it no sound device opens.
    THeadlessPlatform headless({.DesktopBitCount = options.Depth,
                                .ClockStepPerRead = 5,
                                .Sound = files.Audio != nullptr,
                                .SoundRate = options.AudioRate});
    TApplication application(headless.Platform());
    TTickRecorder recorder(options, files, headless);

    std::int64_t tick = 0;
    std::size_t run = 0;
    const auto started = std::chrono::steady_clock::now();
    const int code = RunVolantis(application, [&](TForm1& form) {
        if (options.Ticks <= from)
            PressEscape(headless.Window);
        HoldInputOf(files.Script, run, headless.Input, 1);
        // --from: before the first tick is seen, the ticks up to that moment run unseen.
        form.DXTimer->OnTimer = [&, inner = std::move(form.DXTimer->OnTimer)](
                                    TComponent* sender, std::int32_t lagCount) {
            if (tick == 0 && from > 0 && form.Player) {
                RunUnseenTicks(form, 1, from, [&](std::int64_t t) {
                    HoldInputOf(files.Script, run, headless.Input, t);
                });
                tick = from;
                HoldInputOf(files.Script, run, headless.Input, tick + 1);
            }
            inner(sender, lagCount);
        };
        form.DXTimer->AfterTimer = [&] {
            ++tick;
            HoldInputOf(files.Script, run, headless.Input, tick + 1);
            recorder.Record(form, tick);
            if (tick == options.Ticks)
                PressEscape(headless.Window);
        };
    });
    if (code != 0)
        return code;
    recorder.Finish();
    PrintSpeed(tick, started);
    recorder.FinishStandardOutput();
    return recorder.ExitCode();
}
