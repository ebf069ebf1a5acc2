// Volantis: the game on the real window, input, clock and sound. Besides what its options name
// it reads the player's settings file and keeps the window's state in a file of its own.
#include "app/Screenshot.h"
#include "app/Timedemo.h"
#include "files/FileAccess.h"
#include "files/FlightFiles.h"
#include "files/InputScriptFile.h"
#include "files/PlayerFiles.h"
#include "files/WatchedRecording.h"
#include "files/clip/ClipCommand.h"
#include "flights/FlightLink.h"
#include "flights/FlightMoment.h"
#include "flights/FlightPlayback.h"
#include "flights/InputRecording.h"
#include "flights/Trace.h"
#include "platform/Application.h"
#include "platform/FileSystem.h"
#include "platform/GlyphSource.h"
#include "platform/ParentConsole.h"
#include "platform/ProgramArguments.h"
#include "platform/SoundBackend.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/openal/OpenAlSoundBackend.h"
#include "platform/sdl/QuitSignals.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SystemClock.h"
#include "run/CommandLine.h"
#include "run/GameRun.h"
#include "run/Pause.h"
#include "run/PlayerSettings.h"
#include "run/ProgramKeys.h"
#include "run/StartSettings.h"
#include "run/Timeline.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {
// --share: the link of a recorded flight on standard output, before the page's address when the
// settings name one.
int ShareFlight(const TCommandLine& options)
{
    std::string code;
    try {
        code = EncodeFlightCode(ReadRecordedFlight(options.ShareFile, QuitRequested));
    } catch (const EFlightLinkError& e) {
        std::cerr << "volantis: "
                  << (options.ShareFile == StandardInputName ? std::string("standard input")
                                                             : ShownName(options.ShareFile))
                  << ": " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        return 2;
    }
    const TEnvironment env = [](const char* name) { return std::getenv(name); };
    const TPlayerFiles playerFiles =
        LoadPlayerFiles(options.ConfigFile, env, KeyFromName, std::cerr);
    if (const int error =
            WriteAll(StandardOutput(), FlightLink(playerFiles.Settings.WebPage, code) + '\n')) {
        std::cerr << "volantis: cannot write the link to standard output: " << std::strerror(error)
                  << '\n';
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Before anything is printed: a Windows game started from a command prompt prints there.
    UseParentConsole();
    // Before anything is made: a signal ends the game the way closing its window does.
    InstallQuitSignals();
    // Last to go: on Windows a closed console holds the process until the files are complete.
    const TQuitCompletion completion;
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const TCommandLine options = ParseCommandLine(args);
    switch (options.Action) {
    case TCommandLine::TAction::Help:
        std::cout << UsageText();
        return 0;
    case TCommandLine::TAction::Version:
        std::cout << VersionText() << '\n';
        return 0;
    case TCommandLine::TAction::Error:
        std::cerr << "volantis: " << options.Error << '\n' << UsageText();
        return 2;
    case TCommandLine::TAction::Share:
        return ShareFlight(options);
    case TCommandLine::TAction::Clip:
        // Made headless, without a window; a quit signal stops it, leaving nothing.
        return MakeClipFile({options.ClipFlight, options.ClipFile, options.From, options.To},
                            "volantis", std::cerr, IsTerminal(StandardError()), QuitRequested);
    case TCommandLine::TAction::Play:
        break;
    }

    // A recorded flight to play (a file or a link) is read first: one that is not one ends the
    // program as a wrong option does, before any file is made or window opened.
    const bool timed = !options.TimedemoFile.empty();
    std::optional<TInputScript> flight;
    // A link to a moment (&t=SECONDS) opens the flight there, as --from does.
    const TFlightMoment moment = SplitFlightMoment(timed ? std::string() : options.PlayFile);
    if (const std::string& path = timed ? options.TimedemoFile : moment.Flight; !path.empty()) {
        try {
            flight = ReadRecordedFlight(path, QuitRequested);
        } catch (const std::exception& e) {
            // Not a mistake in the options: the usage would only hide the line.
            std::cerr << "volantis: " << e.what() << '\n' << SeeHelpText() << '\n';
            return 2;
        }
    }
    std::int64_t from = options.From.value_or(0);
    if (flight && from >= flight->LastTick() && from > 0) {
        std::cerr << "volantis: --from " << from << ": the flight ends at tick "
                  << flight->LastTick() << '\n';
        return 2;
    }
    if (flight && moment.Seconds) {
        std::string why;
        if (const auto tick = MomentTick(*moment.Seconds, flight->LastTick(), why))
            from = *tick;
        else
            std::cerr << "volantis: " << why << "; the flight opens at its start\n";
    }

    // The files are opened before the window, so that a wrong path is told at once; one that was
    // there changes only once the flight begins, so a start that fails leaves it as it was.
    std::unique_ptr<TFlightFiles> files;
    try {
        files = std::make_unique<TFlightFiles>(options.TraceFile, options.RecordFile, std::cerr,
                                               timed ? options.TimedemoFile : options.PlayFile,
                                               QuitSignalled);
    } catch (const EFlightFilesError& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        if (e.UsageError)
            std::cerr << UsageText();
        return e.UsageError ? 2 : 1;
    }
    TScreenshots screenshots;
    // A broken display connection ends the program inside Xlib: what was flown is written first
    // (before the first tick the start has failed), and the screenshots taken.
    const TLastWords lastWords([&] {
        if (files->Begun())
            files->Flush();
        else
            files->Discard();
        screenshots.Finish();
    });

    const TEnvironment env = [](const char* name) { return std::getenv(name); };
    const TPlayerFiles playerFiles =
        LoadPlayerFiles(options.ConfigFile, env, KeyFromName, std::cerr);
    const TStartSettings start =
        ChooseStartSettings(options, playerFiles.Settings, playerFiles.Remembered);
    const TSdlKeyBindings keys(playerFiles.Settings.Keys);
    TWindowMemory memory(playerFiles.StatePath, playerFiles.Remembered, std::cerr);

    std::unique_ptr<TSdlWindow> window;
    try {
        window = std::make_unique<TSdlWindow>(
            TSdlWindowOptions{start.Scale, start.Fullscreen, start.Fit.value_or(TFitMode::Integer),
                              options.Renderer});
    } catch (const std::exception& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        files->Discard();
        return 1;
    }
    window->SetKeyBindings(keys);
    // A timed flight measures drawing and showing every frame, not the display's refresh.
    window->SetPresentEveryFrame(timed);
    // The scale used, which a small screen may have lowered.
    memory.Remember({window->Scale(), start.Fullscreen});
    window->FullscreenChanged = [&](bool on) { memory.Remember({window->Scale(), on}); };
    // A timed flight runs on game time that never waits; every other on the real clock.
    const std::unique_ptr<TClock> clock =
        timed ? std::unique_ptr<TClock>(new TNoWaitClock) : std::make_unique<TSystemClock>();
    TSdlInput input(keys);
    if (const auto mappings = ReadControllerMappings(playerFiles, env, std::cerr)) {
        std::string error;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(mappings->data());
        const int added =
            input.AddControllerMappings({bytes, mappings->size()}, error, QuitSignalled);
        if (added <= 0)
            std::cerr << "volantis: " << playerFiles.Settings.ControllerMappings << ": "
                      << (added < 0 ? "cannot add controller mappings: " + error
                                    : std::string("no controller mapping for this system in it"))
                      << '\n';
    }
    std::optional<TFlightPlayback> playback;
    if (flight) {
        playback.emplace(std::move(*flight), input, options.Continue);
        // A watcher takes over at any moment with any key of the game's or a button, and the
        // key frames are made ahead for the timeline; only a timed flight is measured untouched.
        if (!timed) {
            std::bitset<256> keys;
            for (int action = 0; action < KeyActionCount; ++action)
                for (const std::uint8_t code : GameActionCodes(static_cast<TKeyAction>(action)))
                    if (action != static_cast<int>(TKeyAction::Quit) &&
                        action != static_cast<int>(TKeyAction::ToggleFullscreen))
                        keys[code] = true;
            playback->HandOverOnPress(keys);
            playback->PrepareAhead(TFlightPlayback::AheadEachTick);
        }
    }
    TInputBackend& played = playback ? playback->Input() : input;
    TRecordingInput recordingInput(played);
    TPlatform platform;
    platform.Window = window.get();
    platform.Clock = clock.get();
    platform.Input = files->Recording() ? &recordingInput : &played;
    // The default output device; where none can be opened the game runs silent.
    const std::unique_ptr<TSoundBackend> sound = CreateRealSoundBackend();
    platform.Sound = sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    TApplication application(platform);
    std::int64_t tick = 0;
    std::unique_ptr<TPause> pause;
    std::unique_ptr<TTimeline> timeline;
    std::optional<TWatchedRecording> watched;
    std::optional<TTimedemo> timedemo;
    if (timed)
        timedemo.emplace();
    const int code = RunVolantis(application, [&](TForm1& form) {
        pause = std::make_unique<TPause>(form);
        AddProgramKeys(form, *pause, [&] { screenshots.Take(form); });
        if (timedemo)
            timedemo->Attach(form);
        if (playback) {
            playback->Start(form, from);
            // The timeline is told in the window's title, never on the picture.
            timeline = std::make_unique<TTimeline>(form, *playback, *pause);
            AddTimelineKeys(form, *timeline);
            timeline->Changed = [&, caption = form.Caption] {
                window->SetTitle(caption + " - " + timeline->Status());
            };
            watched.emplace(*files, *playback, recordingInput);
        }
        form.DXTimer->AfterTimer = [&] {
            tick = playback ? playback->AfterTick(form) : tick + 1;
            const std::string row = files->Tracing() ? TraceRow(form, tick) : std::string();
            if (watched)
                watched->AfterTick(row, tick, clock->Milliseconds());
            else if (files->Tracing() || files->Recording())
                files->Add(row, recordingInput.TakeTick(), clock->Milliseconds());
            if (timedemo)
                timedemo->AfterTick();
        };
    });
    // Only a start that failed ends the game with an error here: no flight, no files.
    if (code != 0) {
        files->Discard();
        return code;
    }
    if (watched)
        watched->Finish();
    if (timedemo)
        std::cout << timedemo->Summary() << std::endl;
    // A file the system refused was told when it happened; the exit code tells it again.
    return files->Finish() ? code : std::max(code, 1);
}
