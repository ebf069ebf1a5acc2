// Volantis: the game on the real window, input, clock and sound. Without options it reads and
// writes no files.
#include "game/CommandLine.h"
#include "game/FlightFiles.h"
#include "game/GameRun.h"
#include "game/InputRecording.h"
#include "game/Trace.h"
#include "platform/Application.h"
#include "platform/GlyphSource.h"
#include "platform/SoundBackend.h"
#include "platform/fonts/GlyphCache.h"
#include "platform/openal/OpenAlSoundBackend.h"
#include "platform/sdl/QuitSignals.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SystemClock.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    // Before anything is made: a signal ends the game the way closing its window does.
    InstallQuitSignals();
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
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
    case TCommandLine::TAction::Play:
        break;
    }

    // The files are made before the window, so that a wrong path is told at once.
    std::unique_ptr<TFlightFiles> files;
    try {
        files = std::make_unique<TFlightFiles>(options.TraceFile, options.RecordFile, std::cerr);
    } catch (const EFlightFilesError& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        if (e.UsageError)
            std::cerr << UsageText();
        return e.UsageError ? 2 : 1;
    }
    // A broken display connection ends the program inside Xlib: what was flown is written first.
    const TLastWords lastWords([&] { files->Flush(); });

    std::unique_ptr<TSdlWindow> window;
    try {
        window = std::make_unique<TSdlWindow>(options.Scale, options.Fullscreen);
    } catch (const std::exception& e) {
        std::cerr << "volantis: " << e.what() << '\n';
        return 1;
    }
    TSystemClock clock;
    TSdlInput input;
    TRecordingInput recordingInput(input);
    TPlatform platform;
    platform.Window = window.get();
    platform.Clock = &clock;
    platform.Input = files->Recording() ? static_cast<TInputBackend*>(&recordingInput) : &input;
    // The default output device; where none can be opened the game runs silent.
    const std::unique_ptr<TSoundBackend> sound = CreateRealSoundBackend();
    platform.Sound = sound.get();
    UseGlyphSource(&TGlyphCache::Shared());
    TApplication application(platform);
    std::int64_t tick = 0;
    const int code = RunVolantis(application, [&](TForm1& form) {
        if (!files->Tracing() && !files->Recording())
            return;
        form.DXTimer->AfterTimer = [&] {
            ++tick;
            files->Add(files->Tracing() ? TraceRow(form, tick) : std::string(),
                       recordingInput.TakeTick(), clock.Milliseconds());
        };
    });
    // A file the system refused was told when it happened; the exit code tells it again.
    return files->Finish() ? code : std::max(code, 1);
}
