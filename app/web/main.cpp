// Volantis in a browser page: the game wired to the web backend set (window and input on SDL's
// emscripten driver, sound through OpenAL on WebAudio, the browser's clock, the fonts the page
// carries). The page calls the loop back once per frame; main only sets the game up.
//
// With `--input FILE --ticks N` (the page's ?input=FILE&ticks=N; `--input-link FILE` for the
// flight of a link, ?ticks=N#flight=CODE) the page replays a script instead, as volantis-replay
// does: a simulated clock moving one timer interval per tick, the script's input, no sound, and
// each tick's trace row and frame hash recorded in the page.
// `--trace` (?trace=1) records the trace rows of a game played in the page too. `--play FILE`
// shows a recorded flight, `--play-link FILE` the flight in a link (the page's #flight=CODE),
// and the viewer flies on at its end or at the first key, touch or button.
#include "core/FrameHash.h"
#include "files/InputScriptFile.h"
#include "flights/FlightLink.h"
#include "flights/FlightMoment.h"
#include "flights/FlightPlayback.h"
#include "flights/InputRecording.h"
#include "flights/InputScript.h"
#include "flights/Trace.h"
#include "game/Form1.h"
#include "pixels/Rgb24.h"
#include "platform/Application.h"
#include "platform/DXTimer.h"
#include "platform/GlyphSource.h"
#include "platform/SoundBackend.h"
#include "platform/SurfaceLock.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/SimulatedClock.h"
#include "platform/openal/OpenAlSoundBackend.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlKeyBindings.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/web/BrowserClock.h"
#include "platform/web/BrowserLoop.h"
#include "platform/web/BrowserPage.h"
#include "platform/web/PageInput.h"
#include "platform/web/PageWindow.h"
#include "run/GameRun.h"
#include "run/Pause.h"
#include "run/PlayerSettings.h"
#include "run/ProgramKeys.h"
#include "run/Timeline.h"

#include <bitset>
#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// A browser calls back about 60 times a second; the 5 ms ticks due since the last call run then,
// but never more than this many: a slow machine or a background tab slows the game down.
constexpr int MaxTicksPerFrame = 6;
// A replay's ticks need no real time: this many per frame, one clock interval each.
constexpr int ReplayTicksPerFrame = 20;

struct TWebOptions {
    std::string InputFile;
    bool InputIsLink = false; // the file holds a flight link (the page's #flight=CODE)
    std::int64_t Ticks = 0;
    bool Trace = false;
    // A recorded flight shown in real time, as the desktop's --play --continue shows it.
    std::string PlayFile;
    // The same from a file holding a flight link.
    std::string PlayLinkFile;
    // The watched flight starts at the moment after this tick (a link's &t=).
    std::int64_t From = 0;
};

TWebOptions ParseOptions(const std::vector<std::string>& args)
{
    TWebOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--trace") {
            options.Trace = true;
            continue;
        }
        if (name != "--input" && name != "--input-link" && name != "--ticks" && name != "--play" &&
            name != "--play-link" && name != "--from")
            throw std::runtime_error("unknown argument '" + name + "'");
        if (i + 1 >= args.size())
            throw std::runtime_error(name + " needs a value");
        const std::string& value = args[++i];
        if (name == "--play") {
            options.PlayFile = value;
        } else if (name == "--play-link") {
            options.PlayLinkFile = value;
        } else if (name == "--from") {
            options.From = std::stoll(value);
        } else if (name == "--input") {
            options.InputFile = value;
        } else if (name == "--input-link") {
            options.InputFile = value;
            options.InputIsLink = true;
        } else {
            std::size_t used = 0;
            try {
                options.Ticks = std::stoll(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != value.size() || options.Ticks <= 0)
                throw std::runtime_error("bad tick count '" + value + "'");
        }
    }
    if (options.InputFile.empty() != (options.Ticks == 0))
        throw std::runtime_error("a replay needs both an input script and a tick count");
    if (!options.InputFile.empty() && (!options.PlayFile.empty() || !options.PlayLinkFile.empty()))
        throw std::runtime_error("a replay cannot play a flight too");
    if (!options.PlayFile.empty() && !options.PlayLinkFile.empty())
        throw std::runtime_error("only one flight can be played");
    return options;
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

// What the page asks of a link before the click: "ok" and the flight's title, or "refused" and
// why, each on a line of its own. The page wrote the link into a file (a link may be megabytes).
[[maybe_unused]] const bool FlightLinkQuestion = [] {
    OfferPageQuestion("flight-link", [](std::string_view file) {
        try {
            return "ok\n" + SharedFlightTitle(DecodeFlightLink(ReadFile(std::string(file))).Ticks);
        } catch (const std::exception& e) {
            return "refused\n" + std::string(e.what());
        }
    });
    return true;
}();

// The tick a link's moment (&t=SECONDS) names: "ok" and the tick, or "refused" and why. The
// page asks with the link's file and the seconds on lines of their own.
[[maybe_unused]] const bool FlightMomentQuestion = [] {
    OfferPageQuestion("flight-moment", [](std::string_view text) {
        const auto line = text.find('\n');
        try {
            const std::int64_t ticks =
                DecodeFlightLink(ReadFile(std::string(text.substr(0, line)))).Ticks;
            std::string why;
            const auto tick = MomentTick(line == std::string_view::npos ? std::string_view()
                                                                        : text.substr(line + 1),
                                         ticks, why);
            return tick ? "ok\n" + std::to_string(*tick) : "refused\n" + why;
        } catch (const std::exception& e) {
            return "refused\n" + std::string(e.what());
        }
    });
    return true;
}();

// The code of a flight the page kept, for its link: "ok" and the code, or "refused" and why.
[[maybe_unused]] const bool FlightCodeOfQuestion = [] {
    OfferPageQuestion("flight-code-of", [](std::string_view file) {
        try {
            return "ok\n" + EncodeFlightCode(TInputScript::Parse(ReadFile(std::string(file))));
        } catch (const std::exception& e) {
            return "refused\n" + std::string(e.what());
        }
    });
    return true;
}();

// The largest flight file the page opens to watch: the desktop's reader's limit, told before
// anything of a larger file is read.
[[maybe_unused]] const bool FlightLimitQuestion = [] {
    OfferPageQuestion("flight-limit",
                      [](std::string_view) { return std::to_string(MaxInputScriptBytes); });
    return true;
}();

// The frame the game drew last, as the desktop's F12 takes it, handed to the page.
void TakeScreenshot(TForm1& form)
{
    TDirectDrawSurface* back = form.DXDraw->BackSurface();
    if (!back)
        return;
    const TSurfaceLock lock(*back);
    if (!lock)
        return;
    const std::vector<std::uint8_t> rgb = Rgb24FromView(lock.View());
    GivePageScreenshot(rgb.data(), lock.View().Width, lock.View().Height);
}

// The game and everything it runs on; made once and kept for the page's life.
struct TWebGame {
    TWebOptions Options;
    TInputScript Script;
    std::unique_ptr<TSdlWindow> SdlWindow;
    std::unique_ptr<TPageWindow> Window;
    std::unique_ptr<TClock> Clock;
    // A flight played in the page: the devices, the page's controls over them, a recorded
    // flight shown in their place until its end (Playback), and what the game read (Input),
    // written down as --record writes it.
    std::unique_ptr<TInputBackend> DeviceInput;
    std::unique_ptr<TPageInput> PageInput;
    std::optional<TFlightPlayback> Playback;
    std::unique_ptr<TInputBackend> Input;
    THeadlessInput* ScriptedInput = nullptr;
    TRecordingInput* Recording = nullptr;
    std::ostringstream RecordText;
    TInputRecordWriter RecordWriter{RecordText};
    std::unique_ptr<TSoundBackend> Sound;
    std::unique_ptr<TApplication> Application;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TPause> Pause;
    std::unique_ptr<TTimeline> Timeline;
    bool FlownOnWritten = false; // the watched ticks before the hand-over are in the recording
    std::int64_t Tick = 0;
    std::size_t ScriptRun = 0; // where the script's tick before was found
    std::string LastFrameHash;
    bool Told = false;

    bool Replaying() const { return Options.Ticks > 0; }

    void HoldInputOf(std::int64_t tick)
    {
        const TInputScript::TTickInput held = Script.At(tick, ScriptRun);
        ScriptedInput->SetKeys(held.Keys);
        ScriptedInput->SetStick(held.StickX, held.StickY);
        ScriptedInput->SetButtons(held.Buttons);
    }

    // After each tick: its trace row and (in a replay) its frame's hash for the page, the next
    // tick's input, the end of a replay.
    void AfterTick()
    {
        Tick = Playback ? Playback->AfterTick(*Form) : Tick + 1;
        if (Recording) {
            // A watched flight's recording is the flight flown: the watched ticks before the
            // hand-over, then what the game read.
            const TInputScript::TTickInput read = Recording->TakeTick();
            const std::int64_t handedOverAt = Playback ? Playback->HandedOverAt() : 0;
            if (Playback && handedOverAt > 0 && Tick >= handedOverAt && !FlownOnWritten) {
                FlownOnWritten = true;
                Playback->Script().ForEachRun(
                    [this](std::int64_t ticks, const TInputScript::TTickInput& input) {
                        RecordWriter.Add(input, ticks);
                    },
                    handedOverAt - 1);
            }
            if (!Playback || FlownOnWritten)
                RecordWriter.Add(read);
        }
        if (Options.Trace || Replaying())
            RecordInPage("trace", TraceRow(*Form, Tick));
        if (!Replaying())
            return;
        RecordInPage("hashes", std::to_string(Tick) + "," + LastFrameHash);
        HoldInputOf(Tick + 1);
        if (Tick == Options.Ticks)
            Application->Terminate();
    }

    // The flight so far in --record's format; while a flight is watched, that flight.
    std::string RecordingSoFar()
    {
        if (Playback && !FlownOnWritten) {
            std::ostringstream text;
            TInputRecordWriter writer(text);
            Playback->Script().ForEachRun(
                [&writer](std::int64_t ticks, const TInputScript::TTickInput& input) {
                    writer.Add(input, ticks);
                });
            writer.Finish();
            return text.str();
        }
        RecordWriter.Finish();
        return RecordText.str();
    }

    bool Frame()
    {
        if (Replaying())
            for (int i = 0; i < ReplayTicksPerFrame && !Application->Terminated(); ++i)
                Application->RunFrame(1);
        else
            Application->RunFrame(MaxTicksPerFrame);
        Window->ShowOnPage();
        TellPageTicks(Tick);
        if (!Told) {
            TellPage(TPageState::Running);
            Told = true;
        }
        if (!Application->Terminated())
            return true;
        Timeline.reset();
        Pause.reset();
        Form.reset();
        TellPage(TPageState::Ended, Replaying() ? "the replay has ended" : "the game has ended");
        return false;
    }
};

TWebGame& Game()
{
    static TWebGame game;
    return game;
}

// The timeline of the flight watched, for the page's bar: "timeline" tells where it stands,
// "timeline-do" acts (goto TICK, back, forward, speed INDEX, pause, fly-on) and tells again:
// watching (1 or 0), the tick, the last tick, paused (1 or 0), the speed's index and name and the
// tick the viewer flew on from, on one line.
void OfferTimelineQuestions(TWebGame& game)
{
    auto state = [&game] {
        const TTimeline& t = *game.Timeline;
        return std::to_string(t.Watching() ? 1 : 0) + ' ' + std::to_string(t.Tick()) + ' ' +
               std::to_string(t.LastTick()) + ' ' + (t.Paused() ? "1 " : "0 ") +
               std::to_string(t.Speed()) + ' ' + t.SpeedName() + ' ' +
               std::to_string(game.Playback->HandedOverAt());
    };
    OfferPageQuestion("timeline", [&game, state](std::string_view) {
        return game.Timeline ? state() : std::string();
    });
    OfferPageQuestion("timeline-do", [&game, state](std::string_view what) {
        if (!game.Timeline)
            return std::string();
        TTimeline& t = *game.Timeline;
        const std::string action(what.substr(0, what.find(' ')));
        const std::string value(what.size() > action.size() ? what.substr(action.size() + 1) : "");
        auto number = [&value] {
            std::int64_t n = 0;
            std::from_chars(value.data(), value.data() + value.size(), n);
            return n;
        };
        if (action == "goto")
            t.GoTo(number());
        else if (action == "back")
            t.StepBack();
        else if (action == "forward")
            t.StepForward();
        else if (action == "speed")
            t.SetSpeed(static_cast<int>(number()));
        else if (action == "pause")
            t.TogglePause();
        else if (action == "fly-on")
            t.FlyOn();
        return state();
    });
}

void SetUp(TWebGame& game, const std::vector<std::string>& args)
{
    game.Options = ParseOptions(args);
    if (game.Replaying())
        game.Script = TInputScript::Parse(
            game.Options.InputIsLink ? DecodeFlightLink(ReadFile(game.Options.InputFile)).Recording
                                     : ReadFile(game.Options.InputFile));
    KeepKeysOnCanvas();
    game.SdlWindow = std::make_unique<TSdlWindow>();
    game.Window = std::make_unique<TPageWindow>(*game.SdlWindow);
    TPlatform platform;
    platform.Window = game.Window.get();
    if (game.Replaying()) {
        game.Clock = std::make_unique<TSimulatedClock>(0, 5);
        auto input = std::make_unique<THeadlessInput>();
        game.ScriptedInput = input.get();
        game.Input = std::move(input);
        game.Sound = TSoundBackend::CreateNone();
        // As in a headless replay: the window counts as the foreground one and focus changes
        // of the page do not reach the game.
        game.Window->Scripted = true;
        game.Window->OnPresent = [&game](const TPixelView& frame) {
            std::vector<std::uint8_t> rows;
            const auto rowBytes = static_cast<std::size_t>(frame.Width) *
                                  static_cast<std::size_t>(frame.Format.BytesPerPixel());
            rows.reserve(rowBytes * static_cast<std::size_t>(frame.Height));
            for (int y = 0; y < frame.Height; ++y)
                rows.insert(rows.end(), frame.Row(y), frame.Row(y) + rowBytes);
            game.LastFrameHash = FrameHash(rows);
        };
    } else {
        game.Clock = std::make_unique<TBrowserClock>();
        // The default keys, as the desktop has them without a settings file: a controller's
        // speed buttons stand for the speed keys they name.
        game.DeviceInput =
            std::make_unique<TSdlInput>(TSdlKeyBindings(DefaultPlayerSettings(KeyFromName).Keys));
        game.PageInput = std::make_unique<TPageInput>(*game.DeviceInput);
        TInputBackend* flown = game.PageInput.get();
        if (!game.Options.PlayFile.empty() || !game.Options.PlayLinkFile.empty()) {
            const std::string recording =
                game.Options.PlayFile.empty()
                    ? DecodeFlightLink(ReadFile(game.Options.PlayLinkFile)).Recording
                    : ReadFile(game.Options.PlayFile);
            game.Playback.emplace(TInputScript::Parse(recording), *game.PageInput, true);
            // Any key the viewer presses takes over but the program's own (pause, screenshot).
            std::bitset<256> keys;
            keys.set();
            for (const int key : {VkP, VkPause, VkF12, VkSnapshot})
                keys[static_cast<std::size_t>(key)] = false;
            game.Playback->HandOverOnPress(keys);
            game.Playback->PrepareAhead(TFlightPlayback::AheadEachTick);
            flown = &game.Playback->Input();
        }
        auto recording = std::make_unique<TRecordingInput>(*flown);
        game.Recording = recording.get();
        game.Input = std::move(recording);
        for (const auto& [name, action] :
             {std::pair{"turn-anticlockwise", TKeyAction::TurnAnticlockwise},
              std::pair{"turn-clockwise", TKeyAction::TurnClockwise},
              std::pair{"fire", TKeyAction::Fire}, std::pair{"speed-down", TKeyAction::SpeedDown},
              std::pair{"speed-up", TKeyAction::SpeedUp}})
            OfferPageControl(name, GameActionCodes(action).front());
        OfferPageRecording([&game] { return game.RecordingSoFar(); });
        // The code of the flight so far for the page's link: "ok" and the code, or "refused"
        // and why (a flight without ticks, or longer than a link holds).
        OfferPageQuestion("flight-code", [&game](std::string_view) {
            try {
                return "ok\n" + EncodeFlightCode(TInputScript::Parse(game.RecordingSoFar()));
            } catch (const std::exception& e) {
                return "refused\n" + std::string(e.what());
            }
        });
        // Where the browser offers no audio the game runs silent.
        game.Sound = CreateRealSoundBackend();
    }
    platform.Clock = game.Clock.get();
    platform.Input = game.Input.get();
    platform.Sound = game.Sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    game.Application = std::make_unique<TApplication>(platform);
    game.Form = StartVolantis(*game.Application, [&game](TForm1& form) {
        if (game.Replaying())
            game.HoldInputOf(1);
        form.DXTimer->AfterTimer = [&game] { game.AfterTick(); };
        OfferPageCommand("screenshot", [&game] {
            if (!game.Form)
                return -1;
            TakeScreenshot(*game.Form);
            return 0;
        });
        if (game.Replaying())
            return;
        // The desktop's P and Pause keys, and the page's pause button and hidden tab.
        game.Pause = std::make_unique<TPause>(form);
        AddProgramKeys(form, *game.Pause, [&form] { TakeScreenshot(form); });
        if (game.Playback) {
            game.Playback->Start(form, game.Options.From);
            game.Timeline = std::make_unique<TTimeline>(form, *game.Playback, *game.Pause);
            OfferTimelineQuestions(game);
        }
        OfferPageCommand("pause", [&game] {
            if (!game.Pause)
                return -1;
            game.Pause->Toggle();
            return game.Pause->Paused() ? 1 : 0;
        });
        OfferPageCommand("paused", [&game] {
            return !game.Pause ? -1 : game.Pause->Paused() ? 1 : 0;
        });
        for (const bool on : {true, false})
            OfferPageCommand(on ? "pause-on" : "pause-off", [&game, on] {
                if (!game.Pause)
                    return -1;
                game.Pause->SetPaused(on);
                return game.Pause->Paused() ? 1 : 0;
            });
    });
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    TWebGame& game = Game();
    try {
        SetUp(game, args);
    } catch (const std::exception& e) {
        TellPage(TPageState::Failed, e.what());
        return 1;
    }
    if (!game.Form) {
        TellPage(TPageState::Failed, "the game could not start (see the message above)");
        return 1;
    }
    StartBrowserLoop([&game] { return game.Frame(); });
    return 0;
}
